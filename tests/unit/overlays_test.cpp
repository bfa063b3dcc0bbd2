// Overlay timing: flash and title strengths, beat flashes, and the scrolling windows.
#include <gtest/gtest.h>

#include "demo/demo_state.h"
#include "demo/overlays.h"
#include "demo/scene_routines.h"

TEST(OverlayTimingTest, TimedFlashRisesToItsCentreAndIsAbsentAtTheEdges) {
    struct Case {
        float nowMs;
        float alpha;  // negative: not drawn
    } cases[] = {
        {9980.0f, -1.0f}, {10980.0f, -1.0f}, {10480.0f, 1.0f},
        {10230.0f, 0.5f}, {10730.0f, 0.5f},  {9000.0f, -1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(TimedFlashAlpha(c.nowMs, 10480), c.alpha) << c.nowMs;
    }
}

TEST(OverlayTimingTest, TitlePictureFadesOverTwoSecondsAndHoldsAroundItsCentre) {
    struct Case {
        float nowMs;
        float alpha;
    } cases[] = {
        {12000.0f, -1.0f}, {18000.0f, -1.0f}, {12500.0f, 0.25f}, {13000.0f, 0.5f},
        {17000.0f, 0.5f},  {14000.0f, 1.0f},  {16000.0f, 1.0f},  {15000.0f, 1.5f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(TitleAlpha(c.nowMs, 15000), c.alpha) << c.nowMs;
}

TEST(BeatFlashTest, SteadyStepsFireOnTheFrameThatCrossesThePeriodAndDropTheStep) {
    struct Case {
        float stepMs;
        int framesBetweenBeats;
    } cases[] = {{16.0f, 24}, {10.0f, 38}, {20.0f, 19}};
    for (const Case& c : cases) {
        ResetDemoState();
        float now = 44600.0f;
        std::vector<int> beatFrames;
        for (int frame = 1; frame <= 100; ++frame) {
            now += c.stepMs;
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

TEST(BeatFlashTest, NothingFiresOutsideTheWindowsAndAccumulatorsKeepTheirValue) {
    ResetDemoState();
    Demo.BeatAccumulators[0] = 300.0f;
    for (float now : {58000.0f, 59000.0f, 60424.0f, 237200.0f, 300000.0f, 44500.0f}) {
        Demo.BeatFlash.alpha = 0.0f;
        UpdateBeatFlashes(now, 1000.0f);
        EXPECT_EQ(Demo.BeatFlash.alpha, 0.0f) << now;
    }
    EXPECT_EQ(Demo.BeatAccumulators[0], 300.0f);
    // Inside window 1 only its own accumulator moves.
    UpdateBeatFlashes(60500.0f, 16.0f);
    EXPECT_EQ(Demo.BeatAccumulators[1], 16.0f);
    EXPECT_EQ(Demo.BeatAccumulators[0], 300.0f);
}

TEST(ScrollWindowTest, WindowsMoveDownThePictureAndTheFinalOneStops) {
    struct Case {
        ScrollWindow (*window)(float);
        float sceneMs, top, bottom;
    } cases[] = {
        {BigScreenScrollWindow, 0.0f, 1.0f, 0.88f},
        {BigScreenScrollWindow, 22500.0f, 0.5f, 0.38f},
        {BigScreenScrollWindow, 45000.0f, 0.0f, -0.12f},
        {FinalScrollWindow, 0.0f, 1.0f, 0.88f},
        {FinalScrollWindow, 35000.0f, 0.5f, 0.38f},
        {FinalScrollWindow, 70000.0f, 0.0f, -0.12f},
        {FinalScrollWindow, 70001.0f, 0.0f, -0.12f},
        {FinalScrollWindow, 500000.0f, 0.0f, -0.12f},
    };
    for (const Case& c : cases) {
        const ScrollWindow w = c.window(c.sceneMs);
        EXPECT_NEAR(w.top, c.top, 1e-6f) << c.sceneMs;
        EXPECT_NEAR(w.bottom, c.bottom, 1e-6f) << c.sceneMs;
    }
}
