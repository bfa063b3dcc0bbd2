// The area filter and the average that make an off-screen frame from its pictures: exact means,
// rounded to nearest with halves up, each output pixel from its own block only.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/supersample.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct ReduceCase {
    const char* name;
    int width, height, factor;
    Bytes picture;
    Bytes expected;
};

}  // namespace

TEST(SupersampleTest, ReduceRgbIsTheRoundedMeanOfEachBlock) {
    const std::vector<ReduceCase> cases = {
        {"2x2 of one colour stays that colour",
         2,
         2,
         2,
         {10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30},
         {10, 20, 30}},
        {"channels are averaged apart",
         2,
         2,
         2,
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0},
         {64, 64, 64}},
        {"a quarter below a half rounds down (1/4)",
         2,
         2,
         2,
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0}},
        {"a half rounds up (2/4)", 2, 2, 2, {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0}},
        {"three quarters round up (3/4)", 2, 2, 2, {1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}, {1, 0, 0}},
        {"white stays white at 4x4 (no overflow)", 4, 4, 4, Bytes(48, 255), {255, 255, 255}},
        // Red in 4 of the 9 samples, green in 5, blue in none.
        {"4/9 rounds down, 5/9 up at 3x3",
         3,
         3,
         3,
         {1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 1, 0}},
        // A 4x2 picture: the left block is 0, 100 / 0, 100; the right one 8, 8 / 8, 9.
        {"blocks side by side keep to their own samples",
         4,
         2,
         2,
         {0, 0, 0, 100, 100, 100, 8, 8, 8, 8, 8, 8,  //
          0, 0, 0, 100, 100, 100, 8, 8, 8, 9, 9, 9},
         {50, 50, 50, 8, 8, 8}},
        // A 2x4 picture: the top block is all 200, the bottom one all 7.
        {"blocks one above the other keep to their own rows",
         2,
         4,
         2,
         {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200,  //
          7,   7,   7,   7,   7,   7,   7,   7,   7,   7,   7,   7},
         {200, 200, 200, 7, 7, 7}},
    };
    for (const ReduceCase& c : cases) {
        EXPECT_EQ(ReduceRgb(c.picture, c.width, c.height, c.factor), c.expected) << c.name;
    }
}

TEST(SupersampleTest, AverageRgbIsTheRoundedMeanOfThePictures) {
    struct Case {
        const char* name;
        std::vector<Bytes> pictures;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"one picture is itself", {{1, 2, 3, 250, 251, 252}}, {1, 2, 3, 250, 251, 252}},
        {"two: a half rounds up", {{0, 1, 255}, {1, 2, 254}}, {1, 2, 255}},
        {"three: 1/3 down, 2/3 up", {{0, 0, 9}, {1, 1, 9}, {0, 1, 9}}, {0, 1, 9}},
        {"sixteen white pictures stay white",
         std::vector<Bytes>(16, Bytes{255, 255, 255}),
         {255, 255, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(AverageRgb(c.pictures), c.expected) << c.name;
}

// Supersampled sub-frames: 4x4 samples of 16 pictures, the most a frame takes, each sample of
// a pixel counted once; and Take starts the next frame from nothing.
TEST(SupersampleTest, FrameAverageOfSupersampledPicturesRoundsOnceAndStartsAfresh) {
    FrameAverage average(1, 1, 4);
    for (int i = 0; i < 16; ++i) average.Add(Bytes(48, i < 8 ? 255 : 0));
    EXPECT_EQ(average.Count(), 16);
    Bytes rgb;
    average.Take(rgb);
    EXPECT_EQ(rgb, (Bytes{128, 128, 128}));  // 127.5, once rounded; twice would give 127 or 128
    EXPECT_EQ(average.Count(), 0);
    average.Add(Bytes(48, 3));
    average.Take(rgb);
    EXPECT_EQ(rgb, (Bytes{3, 3, 3}));
}
