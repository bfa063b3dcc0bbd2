// The frame's update on its own, without a GL context: it picks the routine, starts the music,
// plays the picture sequences on and decays the beat flash, all without a draw.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "demo/content.h"
#include "demo/demo_state.h"
#include "demo/scene_routines.h"
#include "demo/timeline.h"
#include "demo/update_state.h"

namespace {

// The show clock on a hand-set counter of 1000 ticks a second: ticks are milliseconds.
std::uint64_t ticks = 0;

class FrameUpdateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetDemoState();
        ticks = 0;
        Demo.ShowClock = DemoClock([] { return ticks; }, 1000);
        Demo.ShowClock.Start();
        SceneRoutines = AllSceneRoutines();
        // Play positions without pictures: 87 frames at 1 frame a second, an 87 s pass.
        for (ImageSequence& sequence : ScreenSequences) {
            sequence.frameCount = 87;
            sequence.SetFps(1);
            sequence.playedMs = 0.0f;
            sequence.currentFrame = 0;
        }
    }
    void TearDown() override {
        for (ImageSequence& sequence : ScreenSequences) {
            sequence.frameCount = 0;
            sequence.playedMs = 0.0f;
            sequence.currentFrame = 0;
        }
        SceneRoutines = {};
        ResetDemoState();
    }

    static FrameState UpdateAt(std::uint64_t ms) {
        ticks = ms;
        return UpdateFrame();
    }

    static std::array<float, kSequenceCount> PlayedMs() {
        std::array<float, kSequenceCount> played{};
        for (int k = 0; k < kSequenceCount; ++k) played[k] = ScreenSequences[k].playedMs;
        return played;
    }
};

}  // namespace

TEST_F(FrameUpdateTest, MusicStartsInTheUpdateOfTheFirstFrameAfterThreeSecondsAndOnlyThen) {
    struct Case {
        std::uint64_t ms;
        int routine;
        float sceneMs;
        bool musicStarted;
    } cases[] = {
        {0, -1, 0.0f, false},      {2990, 0, 2990.0f, false}, {3000, 0, 3000.0f, false},
        {3010, 1, 10.0f, true},    {3020, 1, 20.0f, true},    {55010, 2, 10.0f, true},
        {236010, 10, 10.0f, true},
    };
    for (const Case& c : cases) {
        const FrameState frame = UpdateAt(c.ms);
        EXPECT_EQ(frame.routine, c.routine) << c.ms;
        EXPECT_FLOAT_EQ(frame.nowMs, static_cast<float>(c.ms)) << c.ms;
        EXPECT_FLOAT_EQ(frame.sceneMs, c.sceneMs) << c.ms;
        EXPECT_EQ(Demo.MusicStarted, c.musicStarted) << c.ms;
    }
}

TEST_F(FrameUpdateTest, EachSequenceRoutinePlaysItsOwnSequenceByTheStepAndNoOtherRoutinePlaysOne) {
    struct Case {
        std::uint64_t startMs;  // a routine's start
        int sequence;           // the one it plays; -1: none
    } cases[] = {
        {0, -1},     {3000, -1},  {55000, 0},  {63000, 0},   {87000, 1},   {97000, 1},
        {137000, 3}, {157000, 2}, {167000, 2}, {191000, -1}, {236000, -1},
    };
    for (const Case& c : cases) {
        UpdateAt(c.startMs + 100);  // a long step into the routine, whatever it does to positions
        const std::array<float, kSequenceCount> before = PlayedMs();
        const FrameState frame = UpdateAt(c.startMs + 130);
        EXPECT_FLOAT_EQ(frame.stepMs, 30.0f);
        const std::array<float, kSequenceCount> after = PlayedMs();
        for (int k = 0; k < kSequenceCount; ++k) {
            EXPECT_FLOAT_EQ(after[k] - before[k], k == c.sequence ? 30.0f : 0.0f)
                << "routine from " << c.startMs << ", sequence " << k;
        }
    }
}

TEST_F(FrameUpdateTest, ASharedSequenceGoesOnFromWhereThePreviousRoutineLeftIt) {
    struct Case {
        std::uint64_t lastMsOfFirst;  // the last frame of the first routine
        std::uint64_t startOfSecond;
        int sequence;
    } cases[] = {{62990, 63000, 0}, {96990, 97000, 1}, {166990, 167000, 2}};
    for (const Case& c : cases) {
        UpdateAt(c.lastMsOfFirst - 40);
        UpdateAt(c.lastMsOfFirst);
        const float played = ScreenSequences[c.sequence].playedMs;
        ASSERT_GT(played, 0.0f) << c.lastMsOfFirst;
        UpdateAt(c.startOfSecond + 5);  // the second routine's first frame
        EXPECT_FLOAT_EQ(ScreenSequences[c.sequence].playedMs, played + 15.0f) << c.startOfSecond;
    }
}

TEST_F(FrameUpdateTest, TheBeatFlashIsTriggeredAndDecayedByTheUpdateAlone) {
    // Steady 16 ms frames from inside beat window 0: the beat fires on the 24th frame, and each
    // update, that one included, takes stepMs / 100 off the flash.
    UpdateAt(44600);
    std::vector<float> alphas;
    for (int frame = 1; frame <= 28; ++frame) {
        UpdateAt(44600 + static_cast<std::uint64_t>(frame) * 16);
        alphas.push_back(Demo.BeatFlash.alpha);
    }
    for (int frame = 1; frame <= 23; ++frame) EXPECT_EQ(alphas[frame - 1], 0.0f) << frame;
    const float expected[] = {0.44f, 0.28f, 0.12f, 0.0f, 0.0f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(alphas[23 + i], expected[i], 1e-6f) << 24 + i;
}

namespace {

// All that an update leaves for the next frame, as a run sees it frame by frame.
struct UpdatedShow {
    float nowMs, stepMs, flashAlpha;
    bool musicStarted;
    std::array<float, kBeatWindowCount> beats;
    std::array<float, kSequenceCount> playedMs;

    bool operator==(const UpdatedShow& o) const {
        return nowMs == o.nowMs && stepMs == o.stepMs && flashAlpha == o.flashAlpha &&
               musicStarted == o.musicStarted && beats == o.beats && playedMs == o.playedMs;
    }
};

void PrintTo(const UpdatedShow& show, std::ostream* out) {
    *out << "now " << show.nowMs << " ms, step " << show.stepMs << " ms, flash " << show.flashAlpha
         << ", music " << show.musicStarted << ", beats";
    for (const float beat : show.beats) *out << ' ' << beat;
    *out << ", sequences at";
    for (const float played : show.playedMs) *out << ' ' << played;
}

UpdatedShow Updated(const FrameState& frame) {
    std::array<float, kSequenceCount> played{};
    for (int k = 0; k < kSequenceCount; ++k) played[k] = ScreenSequences[k].playedMs;
    return {frame.nowMs,       frame.stepMs,          Demo.BeatFlash.alpha,
            Demo.MusicStarted, Demo.BeatAccumulators, played};
}

}  // namespace

// A blurred frame's sub-frames update the show to earlier times and are then taken back: over the
// whole show (the music's start, every beat window, every sequence), a run with sub-frame updates
// before every 20 ms frame must see at each frame exactly what a plain run sees. Smaller steps
// left in place would fire the beats on other frames (a crossing step is dropped) and wrap the
// sequences elsewhere.
TEST_F(FrameUpdateTest, SubFrameUpdatesPutBackLeaveEveryFrameAsAPlainRunHasIt) {
    constexpr std::uint64_t kFrameMs = 20;
    std::vector<UpdatedShow> plain;
    for (std::uint64_t ms = 0; ms <= kShowEndMs; ms += kFrameMs)
        plain.push_back(Updated(UpdateAt(ms)));

    TearDown();
    SetUp();
    int subFrameUpdates = 0;
    for (std::uint64_t ms = 0, frame = 0; ms <= kShowEndMs; ms += kFrameMs, ++frame) {
        const ShowUpdateState before = SaveShowUpdateState();
        for (const std::uint64_t earlierMs : {15, 10, 5}) {
            if (ms < earlierMs) continue;
            UpdateAt(ms - earlierMs);
            ++subFrameUpdates;
            RestoreShowUpdateState(before);
        }
        ASSERT_EQ(Updated(UpdateAt(ms)), plain[frame]) << "frame at " << ms << " ms";
    }
    EXPECT_GT(subFrameUpdates, 3 * 15000);
}
