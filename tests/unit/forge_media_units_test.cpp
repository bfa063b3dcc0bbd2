// The forge's media makers on their own: effects that close their loop exactly, a song whose
// drums, hits and grid follow the show's timeline, and the meters and limiter that master it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "demo/show_timeline.h"
#include "music/mastering.h"
#include "music/score.h"
#include "music/synth.h"
#include "sequences/effects.h"
#include "support/scratch_folder.h"
#include "writers/mp3_writer.h"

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

// Music time of a show time: the music starts with the intro routine.
double MusicSec(double showMs) { return (showMs - kMusicStartMs) / 1000.0; }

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

// A sine on both channels, faded in and out over 1000 samples so that its ends do not ring.
forge::StereoBus Tone(double hz, double amplitude, double seconds, double phaseRad = 0) {
    forge::StereoBus tone(forge::ToSample(seconds));
    for (std::size_t i = 0; i < tone.size(); ++i) {
        const double fade = std::min(1.0, double(std::min(i, tone.size() - i)) / 1000);
        const double v = amplitude * fade *
                         std::sin(2 * forge::kPi * hz * double(i) / forge::kSampleRate + phaseRad);
        tone.left[i] = tone.right[i] = float(v);
    }
    return tone;
}

forge::StereoBus Joined(const std::vector<forge::StereoBus>& parts) {
    forge::StereoBus all;
    for (const forge::StereoBus& part : parts) {
        all.left.insert(all.left.end(), part.left.begin(), part.left.end());
        all.right.insert(all.right.end(), part.right.begin(), part.right.end());
    }
    return all;
}

TEST(ForgeLoudness, TonesReadAsAReferenceMeterReadsThem) {
    // A 1 kHz tone reads its level (both channels count); the other levels are what ffmpeg's
    // ebur128 meter reads for the same tones: a K-weighting that is off shows here.
    struct Case {
        double hz, expectedLufs;
    };
    for (const Case c : {Case{997, -20.0}, Case{50, -24.6}, Case{5000, -16.7}}) {
        EXPECT_NEAR(forge::IntegratedLoudnessLufs(Tone(c.hz, 0.1, 10)), c.expectedLufs, 0.1)
            << c.hz << " Hz";
    }
}

TEST(ForgeLoudness, QuietStretchesAndSilenceAreGatedOut) {
    // Level sequences of 1 kHz tones (dBFS, seconds) that read -23 LUFS however much quieter
    // material surrounds the -23 dBFS stretch; an ungated mean would read lower.
    struct Stretch {
        double dbfs, seconds;
    };
    const std::vector<std::vector<Stretch>> cases = {
        {{-36, 10}, {-23, 60}, {-36, 10}},
        {{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}},
        {{-200, 20}, {-23, 20}, {-200, 20}},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        std::vector<forge::StereoBus> parts;
        for (const Stretch s : cases[k])
            parts.push_back(Tone(997, forge::DbToGain(s.dbfs), s.seconds));
        EXPECT_NEAR(forge::IntegratedLoudnessLufs(Joined(parts)), -23.0, 0.1) << "case " << k;
    }
    EXPECT_LE(forge::IntegratedLoudnessLufs(forge::StereoBus(forge::ToSample(5))), -70.0);
}

TEST(ForgeTruePeak, FindsThePeaksBetweenSamples) {
    struct Case {
        const char* name;
        forge::StereoBus signal;
        double expected;
    };
    const Case cases[] = {
        // Every sample of a quarter-rate tone at 45 degrees is 0.71 of its peak.
        {"quarter-rate tone", Tone(forge::kSampleRate / 4.0, 0.5, 1, forge::kPi / 4), 0.5},
        {"1 kHz tone", Tone(997, 0.5, 1), 0.5},
        {"silence", forge::StereoBus(1000), 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(forge::TruePeak(c.signal), c.expected, 0.002) << c.name;
}

constexpr forge::LimiterSettings kLimiter{0.5, 0.003, 0.08};

TEST(ForgeLimiter, KeepsTheTruePeakUnderTheCeiling) {
    forge::Noise noise(7);
    forge::StereoBus loudNoise(forge::ToSample(2));
    for (std::size_t i = 0; i < loudNoise.size(); ++i) {
        loudNoise.left[i] = float(2.0 * noise.Next());
        loudNoise.right[i] = float(1.5 * noise.Next());
    }
    struct Case {
        const char* name;
        forge::StereoBus signal;
    };
    Case cases[] = {
        // Its samples stay under the ceiling; only the curve between them passes it.
        {"quarter-rate tone", Tone(forge::kSampleRate / 4.0, 0.65, 1, forge::kPi / 4)},
        {"loud 60 Hz tone", Tone(60, 1.5, 1)},
        {"loud noise", loudNoise},
    };
    for (Case& c : cases) {
        ASSERT_GT(forge::TruePeak(c.signal), kLimiter.ceiling * 1.2) << c.name;
        forge::LimitTruePeak(c.signal, kLimiter);
        EXPECT_LE(forge::TruePeak(c.signal), kLimiter.ceiling * 1.001) << c.name;
    }
}

TEST(ForgeLimiter, RampsTheGainAroundAPeakAndLeavesTheRestAlone) {
    // A steady level with one spike: the gain, read as output over input, is 1 well before the
    // spike, falls in steps no larger than a smooth ramp over the look-ahead allows, and is
    // back near 1 half a second after it.
    forge::StereoBus signal(forge::ToSample(2));
    std::fill(signal.left.begin(), signal.left.end(), 0.25f);
    std::fill(signal.right.begin(), signal.right.end(), 0.25f);
    const std::size_t spike = forge::ToSample(1);
    signal.left[spike] = signal.right[spike] = 1.0f;
    forge::StereoBus limited = signal;
    forge::LimitTruePeak(limited, kLimiter);

    const std::size_t lookAhead = forge::ToSample(kLimiter.lookAheadSec);
    std::vector<double> gain(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i) gain[i] = limited.left[i] / signal.left[i];
    const double lowest = *std::min_element(gain.begin(), gain.end());
    EXPECT_LT(lowest, 0.55) << "the spike was not limited";
    for (std::size_t i = 0; i + lookAhead + 20 < spike; ++i)
        ASSERT_EQ(gain[i], 1.0) << "lowered " << spike - i << " samples before the spike";
    for (std::size_t i = 1; i < signal.size(); ++i) {
        if (i == spike || i == spike + 1) continue;
        ASSERT_LE(std::fabs(gain[i] - gain[i - 1]), (1.0 - lowest) / lookAhead + 1e-4)
            << "the gain steps at sample " << i;
    }
    EXPECT_GT(gain[spike + forge::ToSample(0.5)], 0.99) << "the gain does not recover";
    EXPECT_LE(forge::TruePeak(limited), kLimiter.ceiling * 1.001);
}

TEST(ForgeMp3, DecodesAtTheLevelTheMasterAllowsFor) {
    // The master raises the mix by what LAME takes away; a tone through WriteMp3 and mpg123 must
    // come back exactly that much lower.
    const ScratchFolder folder;
    const std::string path = folder.Path("tone.mp3");
    const forge::StereoBus tone = Tone(997, 0.1, 5);
    ASSERT_TRUE(forge::WriteMp3(tone, 160, path));
    const std::string command = "mpg123 -q -s '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::vector<std::int16_t> decoded;
    std::int16_t buffer[8192];
    std::size_t count;
    while ((count = std::fread(buffer, 2, 8192, pipe.get())) > 0)
        decoded.insert(decoded.end(), buffer, buffer + count);
    ASSERT_GE(decoded.size(), 2 * tone.size());
    double in = 0, out = 0;
    for (std::size_t i = forge::ToSample(1); i < forge::ToSample(4); ++i) {
        in += double(tone.left[i]) * tone.left[i] + double(tone.right[i]) * tone.right[i];
        out += (double(decoded[2 * i]) * decoded[2 * i] +
                double(decoded[2 * i + 1]) * decoded[2 * i + 1]) /
               (32768.0 * 32768.0);
    }
    EXPECT_NEAR(10 * std::log10(out / in), forge::kMp3EncoderGainDb, 0.05);
}

}  // namespace
