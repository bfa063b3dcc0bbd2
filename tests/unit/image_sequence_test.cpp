// Picture-sequence play position and frame-number padding (no GL: the pass length comes from
// SetFps on a frame count, as Load computes it).
#include "assets/image_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The width is a minimum and not a limit: 1234 keeps all its digits at width 3, and width 0 adds
// nothing.
TEST(PadLeftZeros, RightAlignsInWidthAndLeavesWiderNumbersAlone) {
    struct Case {
        std::string text;
        int width;
        std::string expected;
    };
    const Case cases[] = {
        {"7", 3, "007"}, {"120", 3, "120"}, {"1234", 3, "1234"}, {"0", 1, "0"}, {"5", 0, "5"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // Pads the string in place, so the loop works on a copy and the const case stays intact
        // for the message.
        PadLeftZeros(text, c.width);
        EXPECT_EQ(text, c.expected) << c.text << " to width " << c.width;
    }
}

TEST(ImageSequence, PassLengthIsAFloatDivisionOfOneSecondByTheRate) {
    struct Case {
        int frames;
        float durationMs;
    };
    const Case cases[] = {{87, 6214.29f}, {117, 8357.14f}, {115, 8214.29f}, {121, 8642.86f}};
    for (const Case& c : cases) {
        ImageSequence sequence;
        // Has to be set before SetFps, which works out the pass length from it.
        sequence.frameCount = c.frames;
        sequence.SetFps(14);
        EXPECT_EQ(sequence.fps, 14);
        // The expected lengths are rounded to two decimals, hence the tolerance. 87 frames give
        // 1000 / 14 * 87 = 6214.29, whereas an integer division would give 71 * 87 = 6177 and
        // fail.
        EXPECT_NEAR(sequence.durationMs, c.durationMs, 0.005f) << c.frames << " frames";
    }
}

// 87 frames at 14 frames per second, as the show plays them.
class ShowSequence : public ::testing::Test {
  protected:
    ShowSequence() {
        sequence.frameCount = 87;
        sequence.SetFps(14);
    }
    ImageSequence sequence;
};

TEST_F(ShowSequence, AdvanceFromAPlayPosition) {
    const float pass = sequence.durationMs;
    // Compared exactly, since the cases below step to the very end of the pass and one float to
    // either side of it.
    ASSERT_EQ(pass, 1000.0f / 14.0f * 87.0f);
    struct Case {
        const char* name;
        float playedMs;
        float stepMs;
        int frame;
        float playedAfterMs;
    };
    // The frame is the played time times 86 over the pass length, cut to a whole number: 100 ms
    // gives 1.38, so frame 1. Frame 86 therefore needs the exact end. Past it, both frame and time
    // restart at 0: 6000 + 500 does not carry over the 285.71 ms left.
    const Case cases[] = {
        {"no step stays on frame 0", 0.0f, 0.0f, 0, 0.0f},
        {"early in the pass", 0.0f, 100.0f, 1, 100.0f},
        {"accumulates", 3000.0f, 3000.0f, 83, 6000.0f},
        {"exactly the end binds the last frame", 0.0f, pass, 86, pass},
        {"just before the end", 0.0f, std::nextafter(pass, 0.0f), 85, std::nextafter(pass, 0.0f)},
        {"just past the end wraps to 0", 0.0f, std::nextafter(pass, 1e9f), 0, 0.0f},
        {"rest of the step is dropped", 6000.0f, 500.0f, 0, 0.0f},
        {"step longer than a pass wraps to 0", 1000.0f, 2.5f * pass, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sequence.playedMs = c.playedMs;
        // No valid frame is -1, so the check passes only if Advance sets the frame itself, even
        // for a step of 0.
        sequence.currentFrame = -1;
        sequence.Advance(c.stepMs);
        EXPECT_EQ(sequence.currentFrame, c.frame);
        EXPECT_EQ(sequence.playedMs, c.playedAfterMs);
    }
}

TEST_F(ShowSequence, SetFpsKeepsPlayedTimeSoTheFrameJumps) {
    sequence.SetFps(30);  // a sequence loaded at the default rate
    sequence.Advance(1000.0f);
    EXPECT_EQ(sequence.currentFrame, 29);  // 1000 * 86 / 2900
    sequence.SetFps(14);
    EXPECT_EQ(sequence.playedMs, 1000.0f);
    // A step of 0 leaves the play position alone but picks the frame again under the new pass
    // length.
    sequence.Advance(0.0f);
    EXPECT_EQ(sequence.currentFrame, 13);  // 1000 * 86 / 6214.29
}

TEST(ImageSequence, AdvanceBeforeLoadStaysOnFrameZero) {
    ImageSequence sequence;
    // With no frames there is no pass to play, so the step must not be added to the played time
    // either.
    sequence.Advance(16.0f);
    EXPECT_EQ(sequence.currentFrame, 0);
    EXPECT_EQ(sequence.playedMs, 0.0f);
}

}  // namespace
