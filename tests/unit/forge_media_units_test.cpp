// The forge's media makers on their own: effects that close their loop exactly, and a song whose
// drums, hits and grid follow the show's timeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "effects.h"
#include "score.h"

namespace {

// The share of colour values that differ by more than a rounding step.
double ChangedShare(const forge::RgbImage& a, const forge::RgbImage& b) {
    std::size_t changed = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) changed += std::abs(a.rgb[i] - b.rgb[i]) > 4;
    return double(changed) / a.rgb.size();
}

TEST(ForgeEffects, PhaseOneIsPhaseZeroSoTheLoopCloses) {
    struct Case {
        const char* name;
        forge::EffectRenderer render;
    };
    for (const Case c :
         {Case{"plasma", forge::RenderPlasma}, Case{"tunnel", forge::RenderTunnel},
          Case{"rotozoom", forge::RenderRotozoom}, Case{"fountain", forge::RenderFountain}}) {
        forge::RgbImage start(64, 64), end(64, 64), middle(64, 64);
        c.render(0.0, start);
        c.render(1.0, end);
        c.render(0.37, middle);
        // Rounding may put a texel boundary on either side of a sample line at the two ends (a
        // column of pixels); a seam changes whole regions.
        EXPECT_LT(ChangedShare(start, end), 0.03) << c.name;
        EXPECT_GT(ChangedShare(start, middle), 0.2) << c.name << " stands still";
    }
}

// Music seconds (show seconds minus 3) of the windows in which the show flashes on the beat.
struct Span {
    double from, to;
    bool Holds(double t) const { return t >= from && t < to; }
};
const Span kBeatWindows[] = {{41.5, 55.0},   {57.424, 63.6}, {81.7, 106.0},
                             {112.2, 159.5}, {166.8, 202.0}, {203.2, 234.2}};

TEST(ForgeScore, NotesAreInOrderAndInsideTheSong) {
    const std::vector<forge::Note> notes = forge::ComposeSong();
    ASSERT_FALSE(notes.empty());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_GE(notes[i].start, 0.0);
        EXPECT_LT(notes[i].start, forge::kSongSec);
        EXPECT_GT(notes[i].length, 0.0);
        if (i > 0) EXPECT_LE(notes[i - 1].start, notes[i].start) << "note " << i;
    }
    EXPECT_GE(forge::kSongSec, 312.0);
}

TEST(ForgeScore, AnImpactLandsOnEveryFlashCentre) {
    const std::vector<forge::Note> notes = forge::ComposeSong();
    for (const double showSec : {10.48, 18.4, 55.0, 63.0, 67.204, 69.102, 78.68, 80.488, 87.0, 97.0,
                                 137.0, 157.0, 167.0, 191.0}) {
        const bool hit = std::any_of(notes.begin(), notes.end(), [&](const forge::Note& n) {
            return n.voice == forge::Voice::Impact && std::fabs(n.start - (showSec - 3.0)) < 1e-6;
        });
        EXPECT_TRUE(hit) << "no impact at show time " << showSec;
    }
}

TEST(ForgeScore, KicksAndClapsPlayOnlyInBeatWindowsOnTheBeat) {
    const std::vector<forge::Note> notes = forge::ComposeSong();
    for (const Span& window : kBeatWindows) {
        std::vector<double> kicks;
        for (const forge::Note& n : notes) {
            if (n.voice == forge::Voice::Kick && window.Holds(n.start)) kicks.push_back(n.start);
        }
        ASSERT_GT(kicks.size(), (window.to - window.from) / forge::kBeatSec - 2)
            << "window at " << window.from;
        EXPECT_LT(kicks.front() - window.from, forge::kBeatSec)
            << "groove starts late in window at " << window.from;
        for (std::size_t i = 1; i < kicks.size(); ++i)
            EXPECT_NEAR(kicks[i] - kicks[i - 1], forge::kBeatSec, 1e-9);
    }
    for (const forge::Note& n : notes) {
        if (n.voice != forge::Voice::Kick && n.voice != forge::Voice::Clap) continue;
        const bool inside = std::any_of(std::begin(kBeatWindows), std::end(kBeatWindows),
                                        [&](const Span& w) { return w.Holds(n.start); });
        EXPECT_TRUE(inside) << "groove drum at music time " << n.start
                            << " s outside the beat windows";
    }
}

}  // namespace
