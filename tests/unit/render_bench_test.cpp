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

// The routine each frame of a run at fps shows, found frame by frame with the show's own lookup:
// frame i shows i * 1000 / fps ms. -1 for frame 0 and for frames past the show's end.
int RoutineOfFrame(std::int64_t frame, int fps) {
    const double showMs = static_cast<double>(frame) * 1000.0 / fps;
    if (showMs > kShowEndMs) return -1;
    return FindSceneRoutine(static_cast<float>(showMs));
}

// How many frames of a run at fps show each routine.
std::array<std::int64_t, kSceneRoutineCount> FramesPerRoutine(int fps) {
    std::array<std::int64_t, kSceneRoutineCount> frames{};
    for (std::int64_t i = 0; i <= static_cast<std::int64_t>(kShowEndMs) * fps / 1000 + 1; ++i) {
        const int routine = RoutineOfFrame(i, fps);
        if (routine >= 0) ++frames[routine];
    }
    return frames;
}

}  // namespace

TEST(BenchFramesTest, EachRoutineGetsAnEvenSampleOfItsOwnFrames) {
    struct Case {
        int fps, framesPerRoutine;
    } cases[] = {{60, 300}, {60, 7}, {30, 300}, {24, 1}, {7, 50}, {1, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fps << " fps, " << c.framesPerRoutine);
        const std::vector<std::int64_t> frames = BenchFrames(c.fps, c.framesPerRoutine);
        ASSERT_TRUE(std::is_sorted(frames.begin(), frames.end()));
        ASSERT_EQ(std::adjacent_find(frames.begin(), frames.end()), frames.end()) << "a repeat";
        const auto available = FramesPerRoutine(c.fps);
        std::array<std::vector<std::int64_t>, kSceneRoutineCount> byRoutine;
        for (const std::int64_t frame : frames) {
            const int routine = RoutineOfFrame(frame, c.fps);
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
                static_cast<std::int64_t>(SceneStartTimes[r]) * c.fps / 1000 + 1;
            EXPECT_LT(byRoutine[r].front() - first, share);
            EXPECT_LT(first + n - 1 - byRoutine[r].back(), share);
            for (std::size_t k = 1; k < byRoutine[r].size(); ++k) {
                EXPECT_LE(byRoutine[r][k] - byRoutine[r][k - 1], share) << "after sample " << k;
            }
        }
    }
}
