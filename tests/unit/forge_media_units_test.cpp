// The forge's media makers on their own: effects that close their loop exactly, and a song whose
// drums, hits and grid follow the show's timeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "demo/overlays.h"
#include "demo/timeline.h"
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

// Music time of a show time: the music starts with routine 1.
double MusicSec(double showMs) { return (showMs - SceneStartTimes[1]) / 1000.0; }

// The show's beat period, in seconds.
constexpr double kShowBeatSec = kBeatPeriodMs / 1000.0;

// A window of the show's beat flashes, in music seconds.
struct Span {
    double from, to;
    bool Holds(double t) const { return t >= from && t < to; }
};
std::vector<Span> BeatWindowsInMusicTime() {
    std::vector<Span> spans;
    for (const BeatWindow& w : BeatWindows)
        spans.push_back({MusicSec(w.afterMs), MusicSec(w.beforeMs)});
    return spans;
}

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
    for (const std::int32_t flashMs : FlashCentreTimes) {
        const bool hit = std::any_of(notes.begin(), notes.end(), [&](const forge::Note& n) {
            return n.voice == forge::Voice::Impact && std::fabs(n.start - MusicSec(flashMs)) < 1e-6;
        });
        EXPECT_TRUE(hit) << "no impact at show time " << flashMs << " ms";
    }
}

TEST(ForgeScore, KicksAndClapsPlayOnlyInBeatWindowsOnTheBeat) {
    const std::vector<forge::Note> notes = forge::ComposeSong();
    const std::vector<Span> windows = BeatWindowsInMusicTime();
    for (const Span& window : windows) {
        std::vector<double> kicks;
        for (const forge::Note& n : notes) {
            if (n.voice == forge::Voice::Kick && window.Holds(n.start)) kicks.push_back(n.start);
        }
        ASSERT_GT(kicks.size(), (window.to - window.from) / kShowBeatSec - 2)
            << "window at " << window.from;
        EXPECT_LT(kicks.front() - window.from, kShowBeatSec)
            << "groove starts late in window at " << window.from;
        for (std::size_t i = 1; i < kicks.size(); ++i)
            EXPECT_NEAR(kicks[i] - kicks[i - 1], kShowBeatSec, 1e-9);
    }
    for (const forge::Note& n : notes) {
        if (n.voice != forge::Voice::Kick && n.voice != forge::Voice::Clap) continue;
        const bool inside = std::any_of(windows.begin(), windows.end(),
                                        [&](const Span& w) { return w.Holds(n.start); });
        EXPECT_TRUE(inside) << "groove drum at music time " << n.start
                            << " s outside the beat windows";
    }
}

}  // namespace
