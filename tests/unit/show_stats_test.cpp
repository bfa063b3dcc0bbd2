// The statistics --stats and --bench print: a percentile by nearest rank (the smallest value with
// at least that fraction of all values at or below it), and the per-routine table with its
// median in multiples of the empty frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "demo/show_stats.h"
#include "demo/timeline.h"

namespace {

// count values: `ones` of 1, then the rest 1000, handed over largest first.
std::vector<float> OnesThenOutliers(int count, int ones) {
    std::vector<float> values;
    for (int i = count - 1; i >= 0; --i) values.push_back(i < ones ? 1.0f : 1000.0f);
    return values;
}

// 1, 2, ..., count, handed over largest first.
std::vector<float> Descending(int count) {
    std::vector<float> values;
    for (int i = count; i >= 1; --i) values.push_back(static_cast<float>(i));
    return values;
}

std::string PrintedTable(const FrameTimeLog& log, double floorMs) {
    std::FILE* file = std::tmpfile();
    log.Print(file, floorMs);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

}  // namespace

TEST(PercentileTest, NearestRankOfUnsortedValues) {
    struct Case {
        const char* what;
        std::vector<float> values;
        double fraction;
        double expected;
    } cases[] = {
        {"nothing", {}, 0.5, 0.0},
        {"one value, median", {7.0f}, 0.5, 7.0},
        {"one value, p99", {7.0f}, 0.99, 7.0},
        {"odd count, median", {3.0f, 1.0f, 2.0f}, 0.5, 2.0},
        {"even count, median is the lower middle", {4.0f, 1.0f, 3.0f, 2.0f}, 0.5, 2.0},
        {"fraction 0 is the smallest", {4.0f, 1.0f, 3.0f}, 0.0, 1.0},
        {"fraction 1 is the largest", {4.0f, 9.0f, 3.0f}, 1.0, 9.0},
        {"100 values, median", Descending(100), 0.5, 50.0},
        {"100 values, p99", Descending(100), 0.99, 99.0},
        {"10 values, p99 is the largest", Descending(10), 0.99, 10.0},
        {"300 values, p99", Descending(300), 0.99, 297.0},
        // Of 200 frames the slowest 1% (two) lie above p99; a third slow frame reaches it.
        {"two slow frames in 200", OnesThenOutliers(200, 198), 0.99, 1.0},
        {"three slow frames in 200", OnesThenOutliers(200, 197), 0.99, 1000.0},
        {"slow half, median", OnesThenOutliers(10, 5), 0.5, 1.0},
        {"slow majority, median", OnesThenOutliers(10, 4), 0.5, 1000.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Percentile(c.values, c.fraction), c.expected) << c.what;
    }
}

TEST(FrameTimeLogTest, TableGivesEachRoutineAndItsMedianAgainstTheFloor) {
    FrameTimeLog log;
    // Routine 2: median 6 ms; routine 5: 1.5 ms; the rest none. Frames outside the routines
    // (before the first one: -1) are not kept.
    for (const double ms : {8.0, 4.0, 6.0}) log.Record(2, ms);
    for (const double ms : {1.5, 1.0, 2.0, 1.5}) log.Record(5, ms);
    log.Record(-1, 500.0);
    log.Record(kSceneRoutineCount, 500.0);
    EXPECT_EQ(log.Frames(2), 3u);
    EXPECT_EQ(log.Frames(5), 4u);

    // The words of each row after "stats:": routine, start, frames, median, p99[, median/floor].
    struct Case {
        double floorMs;
        std::vector<std::string> header, row2, row5, row0;
    } cases[] = {
        {0.0,
         {"routine", "start_ms", "frames", "median_ms", "p99_ms"},
         {"3", "6.00", "8.00"},
         {"4", "1.50", "2.00"},
         {"0", "0.00", "0.00"}},
        {2.0,
         {"routine", "start_ms", "frames", "median_ms", "p99_ms", "median/floor"},
         {"3", "6.00", "8.00", "3.0"},
         {"4", "1.50", "2.00", "0.8"},
         {"0", "0.00", "0.00", "0.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "floor " << c.floorMs);
        const std::string text = PrintedTable(log, c.floorMs);
        std::vector<std::vector<std::string>> rows;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string word;
            words >> word;
            ASSERT_EQ(word, "stats:") << line;
            rows.emplace_back();
            while (words >> word) rows.back().push_back(word);
        }
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSceneRoutineCount + 1)) << text;
        EXPECT_EQ(rows[0], c.header);
        for (int routine = 0; routine < kSceneRoutineCount; ++routine) {
            const std::vector<std::string>& row = rows[routine + 1];
            ASSERT_GE(row.size(), 2u) << text;
            EXPECT_EQ(row[0], std::to_string(routine));
            EXPECT_EQ(row[1], std::to_string(SceneStartTimes[routine]));
            const std::vector<std::string> rest(row.begin() + 2, row.end());
            EXPECT_EQ(rest, routine == 2 ? c.row2 : routine == 5 ? c.row5 : c.row0)
                << "routine " << routine;
        }
    }
}
