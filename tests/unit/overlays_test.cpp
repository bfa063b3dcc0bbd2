// Overlay timing: flash and title strengths, beat flashes, and the scrolling windows, around the
// times of the show's table.
#include <gtest/gtest.h>

#include <vector>

#include "demo/demo_state.h"
#include "demo/overlays.h"
#include "demo/scene_routines.h"
#include "demo/show_timeline.h"

// Pins the flash as a linear ramp, 1 - |now - centre| / 500: 250 ms either side gives 0.5 and the
// centre gives 1. The edges at exactly 500 ms count as outside, where the function returns -1 and
// not 0.
TEST(OverlayTimingTest, TimedFlashRisesToItsCentreAndIsAbsentAtTheEdges) {
    struct Case {
        float fromCentreMs;
        float alpha;  // negative: not drawn
    } cases[] = {
        {-500.0f, -1.0f}, {500.0f, -1.0f}, {0.0f, 1.0f},
        {-250.0f, 0.5f},  {250.0f, 0.5f},  {-1480.0f, -1.0f},
    };
    // The table's offsets are written for a half width of 500 ms, so a changed constant stops the
    // test here before the alphas mislead.
    ASSERT_EQ(kFlashHalfMs, 500);
    for (const std::int32_t centre : FlashCentreTimes) {
        for (const Case& c : cases) {
            const float now = static_cast<float>(centre) + c.fromCentreMs;
            EXPECT_FLOAT_EQ(TimedFlashAlpha(now, centre), c.alpha) << now;
        }
    }
}

// The strength follows (3000 - |now - centre|) / 2000 and is not capped: 2500 ms out gives 0.25,
// 1000 ms gives 1.0 and the centre gives 1.5. The picture holds because everything within 1000 ms
// is at full strength or above.
TEST(OverlayTimingTest, TitlePictureFadesOverTwoSecondsAndHoldsAroundItsCentre) {
    struct Case {
        float fromCentreMs;
        float alpha;
    } cases[] = {
        {-3000.0f, -1.0f}, {3000.0f, -1.0f}, {-2500.0f, 0.25f}, {-2000.0f, 0.5f},
        {2000.0f, 0.5f},   {-1000.0f, 1.0f}, {1000.0f, 1.0f},   {0.0f, 1.5f},
    };
    ASSERT_EQ(kTitleHalfMs, 3000);
    ASSERT_EQ(kTitleFadeMs, 2000);
    for (const std::int32_t centre : TitleCentreTimes) {
        for (const Case& c : cases) {
            const float now = static_cast<float>(centre) + c.fromCentreMs;
            EXPECT_FLOAT_EQ(TitleAlpha(now, centre), c.alpha) << now;
        }
    }
}

// A beat fires once the summed steps exceed 370 ms, and the sum then restarts from zero. With 16
// ms steps, 23 frames make 368 and the 24th fires at 384; carrying the spare 14 ms over would
// bring the next beat after 23 frames. With 10 ms steps, frame 37 lands on exactly 370 and does
// not fire, so the beat comes on frame 38.
TEST(BeatFlashTest, SteadyStepsFireOnTheFrameThatCrossesThePeriodAndDropTheStep) {
    struct Case {
        float stepMs;
        int framesBetweenBeats;
    } cases[] = {{16.0f, 24}, {10.0f, 38}, {20.0f, 19}};
    ASSERT_EQ(kBeatPeriodMs, 370);
    for (const Case& c : cases) {
        ResetDemoState();
        float now = BeatWindows[0].afterMs + 100.0f;
        // Outside its window the accumulator stands still, so all 100 frames have to fit inside or
        // the spacing would be wrong.
        ASSERT_LT(now + 100 * c.stepMs, BeatWindows[0].beforeMs) << "the frames leave the window";
        std::vector<int> beatFrames;
        for (int frame = 1; frame <= 100; ++frame) {
            now += c.stepMs;
            // Cleared before each call, so a positive alpha afterwards can only come from a beat
            // in this frame.
            Demo.BeatFlash.alpha = 0.0f;
            UpdateBeatFlashes(now, c.stepMs);
            if (Demo.BeatFlash.alpha > 0.0f) {
                EXPECT_FLOAT_EQ(Demo.BeatFlash.alpha, 0.6f);
                beatFrames.push_back(frame);
            }
        }
        ASSERT_GE(beatFrames.size(), 2u) << c.stepMs;
        EXPECT_EQ(beatFrames[0], c.framesBetweenBeats) << c.stepMs;
        EXPECT_EQ(beatFrames[1] - beatFrames[0], c.framesBetweenBeats) << c.stepMs;
    }
}

// The 300 ms already held plus a 1000 ms step would pass the 370 ms period at once, so a time
// wrongly counted as inside shows up as a flash.
TEST(BeatFlashTest, NothingFiresOutsideTheWindowsAndAccumulatorsKeepTheirValue) {
    ResetDemoState();
    Demo.BeatAccumulators[0] = 300.0f;
    // Both edges of every window (they are open), the middle of each gap between two, and the
    // times before the first and after the last.
    std::vector<float> outside = {0.0f, BeatWindows[0].afterMs - 1000.0f,
                                  BeatWindows[kBeatWindowCount - 1].beforeMs + 60000.0f};
    for (int j = 0; j < kBeatWindowCount; ++j) {
        outside.push_back(BeatWindows[j].afterMs);
        outside.push_back(BeatWindows[j].beforeMs);
        if (j > 0) outside.push_back((BeatWindows[j - 1].beforeMs + BeatWindows[j].afterMs) / 2);
    }
    for (float now : outside) {
        Demo.BeatFlash.alpha = 0.0f;
        UpdateBeatFlashes(now, 1000.0f);
        EXPECT_EQ(Demo.BeatFlash.alpha, 0.0f) << now;
    }
    // Leaving a window does not reset its accumulator: window 0 still holds its 300 ms after all
    // the outside times.
    for (int j = 0; j < kBeatWindowCount; ++j) {
        EXPECT_EQ(Demo.BeatAccumulators[j], j == 0 ? 300.0f : 0.0f) << j;
    }
    // Inside window 1 only its own accumulator moves.
    UpdateBeatFlashes(BeatWindows[1].afterMs + 76.0f, 16.0f);
    // The accumulator gains the 16 ms step, not the 76 ms since the window opened.
    EXPECT_EQ(Demo.BeatAccumulators[1], 16.0f);
    EXPECT_EQ(Demo.BeatAccumulators[0], 300.0f);
}

// Top runs evenly from 1 to 0 over the duration and bottom stays 0.12 below it, so halfway gives
// 0.5 and 0.38. Past its end the final window stays at 0 and -0.12.
TEST(ScrollWindowTest, WindowsMoveDownThePictureAndTheFinalOneStops) {
    // The big screen's texts scroll over their routine, the closing scroll until the show's end.
    const int texts = FindRoutine(RoutineKind::kHallTexts);
    const int scroller = FindRoutine(RoutineKind::kClosingScroller);
    const float textsMs = static_cast<float>(SceneStartTimes[texts + 1] - SceneStartTimes[texts]);
    // This scroll is measured to the show's end and not to a next routine's start.
    const float scrollMs = static_cast<float>(kShowEndMs - SceneStartTimes[scroller]);
    struct Case {
        ScrollWindow (*window)(float);
        float sceneMs, top, bottom;
    } cases[] = {
        {BigScreenScrollWindow, 0.0f, 1.0f, 0.88f},
        {BigScreenScrollWindow, textsMs / 2, 0.5f, 0.38f},
        {BigScreenScrollWindow, textsMs, 0.0f, -0.12f},
        {FinalScrollWindow, 0.0f, 1.0f, 0.88f},
        {FinalScrollWindow, scrollMs / 2, 0.5f, 0.38f},
        {FinalScrollWindow, scrollMs, 0.0f, -0.12f},
        {FinalScrollWindow, scrollMs + 1.0f, 0.0f, -0.12f},
        {FinalScrollWindow, 500000.0f, 0.0f, -0.12f},
    };
    for (const Case& c : cases) {
        const ScrollWindow w = c.window(c.sceneMs);
        EXPECT_NEAR(w.top, c.top, 1e-6f) << c.sceneMs;
        EXPECT_NEAR(w.bottom, c.bottom, 1e-6f) << c.sceneMs;
    }
}
