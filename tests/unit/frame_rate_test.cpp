// Exact frame rates: --fps read as N, N/D or a decimal (and refused with a sentence that says
// what is accepted), the exact time of frame k, the frames around a show time, and the clock of
// an off-screen run, which must show every frame's exact time however long the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "demo/demo_clock.h"
#include "host/frame_rate.h"
#include "host/offscreen_show.h"
#include "host/options.h"
#include "platform/platform.h"
#include "support/parse_command_line.h"

TEST(FrameRateTest, ParsesWholeFractionalAndDecimalRates) {
    struct Case {
        const char* text;
        FrameRate rate;
    } cases[] = {
        {"60", {60, 1}},
        {"1", {1, 1}},
        {"240", {240, 1}},
        {"60000/1001", {60000, 1001}},
        {"30000/1001", {30000, 1001}},
        {"120/2", {60, 1}},  // kept in lowest terms
        // The video decimals of N * 1000/1001, at any number of places from two on.
        {"23.976", {24000, 1001}},
        {"23.98", {24000, 1001}},
        {"23.976024", {24000, 1001}},
        {"29.97", {30000, 1001}},
        {"29.970", {30000, 1001}},
        {"47.952", {48000, 1001}},
        {"59.94", {60000, 1001}},
        {"119.88", {120000, 1001}},
        {"239.76", {240000, 1001}},
        // Other decimals are exact.
        {"12.5", {25, 2}},
        {"60.0", {60, 1}},
        {"29.9", {299, 10}},        // one place: not a rounding of 30000/1001
        {"29.96", {749, 25}},       // two places, but not 29.97
        {"23.977", {23977, 1000}},  // three places, but not 23.976
    };
    for (const Case& c : cases) {
        std::string problem;
        const std::optional<FrameRate> rate = ParseFrameRate(c.text, problem);
        ASSERT_TRUE(rate) << c.text << ": " << problem;
        EXPECT_EQ(rate->num, c.rate.num) << c.text;
        EXPECT_EQ(rate->den, c.rate.den) << c.text;
    }
}

TEST(FrameRateTest, RefusesWhatIsNoRateOrOutOfRangeAndSaysWhatIsAccepted) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"0", "'0' is 0 frames a second, not in the range 1 to 240"},
        {"241", "'241' is 241 frames a second, not in the range 1 to 240"},
        {"1/2", "'1/2' is 0.5 frames a second, not in the range 1 to 240"},
        {"240.5", "'240.5' is 240.5 frames a second, not in the range 1 to 240"},
        {"60000/0", "'60000/0' divides by zero"},
        {"2000003/1000001", "needs a denominator above 1000000 in lowest terms"},
        {"", "'' is not a frame rate"},
        {"abc", "'abc' is not a frame rate"},
        {"-5", "'-5' is not a frame rate"},
        {"60fps", "'60fps' is not a frame rate"},
        {"59,94", "'59,94' is not a frame rate"},
        {"1e2", "'1e2' is not a frame rate"},
        {"29.9700003", "'29.9700003' is not a frame rate"},  // more places than a rate needs
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_FALSE(ParseFrameRate(c.text, problem)) << c.text;
        EXPECT_NE(problem.find(c.says), std::string::npos) << c.text << ": " << problem;
        EXPECT_NE(problem.find("give N, N/D or a decimal from 1 to 240 frames a second"),
                  std::string::npos)
            << c.text << ": " << problem;
    }
}

TEST(FrameRateTest, FpsOptionSetsTheRateOrEndsWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        std::optional<int> status;  // nothing: parsed
        FrameRate rate;
        const char* says;
    } cases[] = {
        {{}, std::nullopt, {60, 1}, ""},
        {{"--fps", "59.94"}, std::nullopt, {60000, 1001}, ""},
        {{"--fps", "24000/1001"}, std::nullopt, {24000, 1001}, ""},
        {{"--fps", "59.94/1"}, 2, {}, "partyplace: --fps: '59.94/1' is not a frame rate"},
        {{"--fps", "300"}, 2, {}, "partyplace: --fps: '300' is 300 frames a second, not in"},
        {{"--fps", ""}, 2, {}, "partyplace: --fps: '' is not a frame rate"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words{"--shot", "1000"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        Options options;
        const std::string line = ::testing::PrintToString(c.args);
        const ParsedCommandLine parsed = ParseCommandLine(words, options);
        const std::string& said = parsed.said;
        EXPECT_EQ(parsed.status, c.status) << line;
        EXPECT_NE(said.find(c.says), std::string::npos) << line << ": " << said;
        if (c.status) continue;
        EXPECT_EQ(options.rate, c.rate) << line;
    }
}

TEST(FrameRateTest, FrameTimesAndTheFramesAroundAShowTimeAreExact) {
    struct Case {
        FrameRate rate;
        std::int64_t frame;
        double showMs;
    } times[] = {
        {{60, 1}, 15720, 262000.0},
        {{50, 1}, 13100, 262000.0},
        {{30, 1}, 7860, 262000.0},
        {{60000, 1001}, 60, 1001.0},
        {{60000, 1001}, 15705, 262011.75},            // 15705 * 1001 / 60
        {{60000, 1001}, 18461, 18461 * 1001 / 60.0},  // 307992.2666... ms
        {{24000, 1001}, 24, 1001.0},
        {{25, 2}, 5, 400.0},
    };
    for (const Case& c : times) {
        EXPECT_DOUBLE_EQ(c.rate.FrameMs(c.frame), c.showMs)
            << "frame " << c.frame << " at " << c.rate.Text();
    }
    struct Around {
        FrameRate rate;
        std::int64_t ms, firstAtOrAfter, lastAtOrBefore;
    } around[] = {
        {{60, 1}, 3000, 180, 180},           {{50, 1}, 3000, 150, 150},
        {{60000, 1001}, 3000, 180, 179},     {{30000, 1001}, 1001, 30, 30},
        {{24000, 1001}, 308000, 7385, 7384}, {{25, 2}, 1000, 13, 12},
    };
    for (const Around& c : around) {
        EXPECT_EQ(c.rate.FirstFrameAtOrAfter(c.ms), c.firstAtOrAfter) << c.ms << " ms";
        EXPECT_EQ(c.rate.LastFrameAtOrBefore(c.ms), c.lastAtOrBefore) << c.ms << " ms";
    }
    EXPECT_EQ(FrameRate({60000, 1001}).FfmpegText(), "60000/1001");
    EXPECT_EQ(FrameRate({60, 1}).FfmpegText(), "60/1");
    EXPECT_EQ(FrameRate({60000, 1001}).Text(), "60000/1001 (59.94)");
    EXPECT_EQ(FrameRate({24000, 1001}).Text(), "24000/1001 (23.976)");
    EXPECT_EQ(FrameRate({25, 2}).Text(), "25/2 (12.5)");
    EXPECT_EQ(FrameRate({60, 1}).Text(), "60");
}

// The clock of an off-screen run, stepped frame by frame over the whole show as the run steps
// it (then read as UpdateFrame reads it): every frame must show its exact time. A clock that
// accumulates the steps in a float ran 32.6 ms ahead at 262 s at 60 fps.
TEST(OffscreenClockTest, EveryFrameShowsItsExactTimeOverTheWholeShow) {
    const FrameRate rates[] = {{60, 1}, {50, 1}, {30, 1}, {60000, 1001}, {24000, 1001}, {25, 2}};
    for (const FrameRate& rate : rates) {
        std::uint64_t ticks = 0;  // what the real-time clock would count; the run counts none
        DemoClock clock([&ticks] { return ticks; }, platform::kTicksPerSecond);
        clock.SetNowMs(0.0);
        clock.Start();
        const std::int64_t lastFrame = rate.LastFrameAtOrBefore(kDefaultCaptureEndMs);
        std::int64_t wrong = 0;
        for (std::int64_t frame = 0; frame <= lastFrame; ++frame) {
            const double showMs = StepClockToFrame(clock, frame, rate);
            clock.Step();
            const float nowMs = clock.Now();
            if (nowMs != static_cast<float>(rate.FrameMs(frame)) || showMs != rate.FrameMs(frame)) {
                if (++wrong <= 3) {
                    ADD_FAILURE() << rate.Text() << " fps, frame " << frame << ": the clock shows "
                                  << nowMs << " ms, not " << rate.FrameMs(frame);
                }
            }
            if (rate == FrameRate{60, 1} && frame == 15720) EXPECT_EQ(nowMs, 262000.0f);
        }
        EXPECT_EQ(wrong, 0) << rate.Text() << " fps: frames off their exact time";
    }
}
