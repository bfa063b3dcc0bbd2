// partyplace --bench over a small data folder: it plays to the show's end, times the empty frame
// and gives one row per routine with the frames it drew of it, their median and 99th percentile,
// the median against the empty frame's and the fragments drawn per band pixel. The times
// themselves are read, never judged.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "demo/timeline.h"
#include "host/render_bench.h"
#include "process.h"
#include "support/tiny_show.h"

namespace fs = std::filesystem;

TEST(BenchE2eTest, TimesTheEmptyFrameAndASampleOfEveryRoutine) {
    const fs::path folder = MakeTempFolder("bench");
    ASSERT_TRUE(tiny_show::WriteData(folder / "data"));
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    ChildProcess bench((folder / "partyplace").string(), {"--bench", "--size", "64x48"}, {},
                       folder);
    ASSERT_EQ(bench.Wait(std::chrono::seconds(300)), 0) << bench.Output();
    const std::string output = bench.Output();

    std::smatch match;
    ASSERT_TRUE(std::regex_search(
        output, match,
        std::regex(R"(stats: empty frame \(the clear alone\): (\d+) frames, median [0-9.]+ ms)")))
        << output;
    EXPECT_EQ(std::stoi(match[1]), kBenchEmptyFrames);

    // The frames the bench means to draw of each routine at the default 60 fps.
    std::array<int, kSceneRoutineCount> planned{};
    for (const std::int64_t frame : BenchFrames(FrameRate{60, 1}, kBenchFramesPerRoutine)) {
        ++planned[FindSceneRoutine(static_cast<float>(frame * 1000.0 / 60.0))];
    }
    // routine, start, frames, median, p99, median/floor, fragments/px
    const std::regex row(
        R"(stats:\s+(\d+)\s+\d+\s+(\d+)\s+[0-9.]+\s+[0-9.]+\s+[0-9.]+\s+([0-9.]+)\n)");
    std::array<int, kSceneRoutineCount> drawn{};
    std::array<double, kSceneRoutineCount> fragmentsPerPixel{};
    std::vector<int> routines;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), row);
         it != std::sregex_iterator(); ++it) {
        const int routine = std::stoi((*it)[1]);
        ASSERT_LT(routine, kSceneRoutineCount) << output;
        routines.push_back(routine);
        drawn[routine] = std::stoi((*it)[2]);
        fragmentsPerPixel[routine] = std::stod((*it)[3]);
    }
    ASSERT_EQ(routines.size(), static_cast<std::size_t>(kSceneRoutineCount))
        << "one row with a ratio per routine\n"
        << output;
    int drawnTotal = 0, plannedTotal = 0;
    for (int r = 0; r < kSceneRoutineCount; ++r) {
        EXPECT_EQ(routines[r], r);
        // The show's clock adds float steps: a frame on a routine's boundary may count for the
        // routine next to it.
        EXPECT_NEAR(drawn[r], planned[r], 1) << "routine " << r << "\n" << output;
        drawnTotal += drawn[r];
        plannedTotal += planned[r];
    }
    EXPECT_EQ(drawnTotal, plannedTotal) << output;
    // Away from flashes and titles, the opening draws its picture and the fade over the whole
    // band, the closing scroller its picture once: every band pixel exactly twice and once.
    EXPECT_EQ(fragmentsPerPixel[0], 2.0) << output;
    EXPECT_EQ(fragmentsPerPixel[kSceneRoutineCount - 1], 1.0) << output;
    fs::remove_all(folder);
}

TEST(BenchE2eTest, IsRefusedWithStillsOrACapture) {
    const fs::path folder = MakeTempFolder("bench_options");
    const std::vector<std::vector<std::string>> cases = {
        {"--bench", "--shot", "100"}, {"--bench", "--capture", (folder / "x.mp4").string()}};
    for (const std::vector<std::string>& args : cases) {
        ChildProcess show(PARTYPLACE_BINARY, args, {}, folder);
        EXPECT_EQ(show.Wait(std::chrono::seconds(30)), 2) << args[1];
        EXPECT_NE(show.Output().find("--bench cannot be combined"), std::string::npos)
            << args[1] << ": " << show.Output();
    }
    EXPECT_FALSE(fs::exists(folder / "x.mp4"));
    fs::remove_all(folder);
}
