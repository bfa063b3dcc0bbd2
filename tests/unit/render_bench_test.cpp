// The frames --bench draws: an even sample of each routine's frames, inside the routine, none
// twice, every frame of a routine that has fewer than the sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "demo/timeline.h"
#include "host/render_bench.h"

namespace {

// The routine each frame of a run at the rate shows, found frame by frame with the show's own
// lookup: frame i shows i * 1000 * D / N ms. -1 for frame 0 and for frames past the show's end.
int RoutineOfFrame(std::int64_t frame, const FrameRate& rate) {
    const double showMs = static_cast<double>(frame) * 1000.0 * rate.den / rate.num;
    if (showMs > kShowEndMs) return -1;
    return FindSceneRoutine(static_cast<float>(showMs));
}

// How many frames of a run at the rate show each routine.
std::array<std::int64_t, kSceneRoutineCount> FramesPerRoutine(const FrameRate& rate) {
    std::array<std::int64_t, kSceneRoutineCount> frames{};
    const std::int64_t pastEnd =
        static_cast<std::int64_t>(kShowEndMs) * rate.num / (1000 * rate.den) + 1;
    for (std::int64_t i = 0; i <= pastEnd; ++i) {
        const int routine = RoutineOfFrame(i, rate);
        if (routine >= 0) ++frames[routine];
    }
    return frames;
}

}  // namespace

TEST(BenchFramesTest, EachRoutineGetsAnEvenSampleOfItsOwnFrames) {
    struct Case {
        FrameRate rate;
        int framesPerRoutine;
    } cases[] = {{{60, 1}, 300}, {{60, 1}, 7},  {{30, 1}, 300},       {{24, 1}, 1},
                 {{7, 1}, 50},   {{1, 1}, 300}, {{60000, 1001}, 300}, {{25, 2}, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate.Text() << " fps, " << c.framesPerRoutine);
        const std::vector<std::int64_t> frames = BenchFrames(c.rate, c.framesPerRoutine);
        ASSERT_TRUE(std::is_sorted(frames.begin(), frames.end()));
        ASSERT_EQ(std::adjacent_find(frames.begin(), frames.end()), frames.end()) << "a repeat";
        const auto available = FramesPerRoutine(c.rate);
        std::array<std::vector<std::int64_t>, kSceneRoutineCount> byRoutine;
        for (const std::int64_t frame : frames) {
            const int routine = RoutineOfFrame(frame, c.rate);
            ASSERT_GE(routine, 0) << "frame " << frame << " shows no routine";
            byRoutine[routine].push_back(frame);
        }
        for (int r = 0; r < kSceneRoutineCount; ++r) {
            SCOPED_TRACE(::testing::Message() << "routine " << r);
            const std::int64_t n = available[r];
            const std::int64_t taken = std::min<std::int64_t>(n, c.framesPerRoutine);
            ASSERT_EQ(static_cast<std::int64_t>(byRoutine[r].size()), taken);
            // Even: no gap between samples, nor before the first or after the last, is longer
            // than one share of n / taken frames (rounded up).
            const std::int64_t share = (n + taken - 1) / taken;
            const std::int64_t first =
                static_cast<std::int64_t>(SceneStartTimes[r]) * c.rate.num / (1000 * c.rate.den) +
                1;
            EXPECT_LT(byRoutine[r].front() - first, share);
            EXPECT_LT(first + n - 1 - byRoutine[r].back(), share);
            for (std::size_t k = 1; k < byRoutine[r].size(); ++k) {
                EXPECT_LE(byRoutine[r][k] - byRoutine[r][k - 1], share) << "after sample " << k;
            }
        }
    }
}
