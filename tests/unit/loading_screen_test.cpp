// Loading-screen placement and progress-picture choice, and the pixel copy that draws them.
#include "host/loading_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/host_state.h"
#include "platform/stretch_bitmap.h"

namespace {

// The expected values fit integer division by 21 with a ceiling of 20. Step 419 gives 19 and 420
// gives 20, while 100000 would run far beyond the last picture without the ceiling. The indices 0
// to 20 are the twenty-one pictures.
TEST(LoadingScreen, ProgressPictureIndexSpreadsTheStepsOverTwentyOnePictures) {
    struct Case {
        int count;
        int index;
    };
    const Case cases[] = {{0, 0},    {20, 0},   {21, 1},   {419, 19},
                          {420, 20}, {439, 20}, {440, 20}, {100000, 20}};
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressPictureIndex(c.count), c.index) << "step " << c.count;
    }
}

// Each axis is scaled on its own against 1024x768, where the rectangle is 464, 321, 96, 96. At
// 800x600 the x is 464 * 800 / 1024 = 362.5, cut to 362. At 1280x1024 the square becomes 120x128,
// because the width grows by 1.25 and the height by 1.333.
TEST(LoadingScreen, ProgressRectScalesAndTruncatesPerDisplayMode) {
    struct Case {
        std::int32_t width, height;
        int x, y, w, h;
    };
    const Case cases[] = {
        {1024, 768, 464, 321, 96, 96},
        {800, 600, 362, 250, 75, 75},
        {640, 480, 290, 200, 60, 60},
        {1280, 1024, 580, 428, 120, 128},
    };
    ResetDemoState();
    for (const Case& c : cases) {
        Demo.DisplayMode.width = c.width;
        Demo.DisplayMode.height = c.height;
        // Takes its input from Demo, so the mode must be stored first, and ScreenScale must not be
        // read before this call.
        ComputeScreenScale();
        const PixelRect rect = ProgressRect(Demo.ScreenScale);
        EXPECT_EQ(rect.x, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(rect.y, c.y) << c.width << "x" << c.height;
        EXPECT_EQ(rect.width, c.w) << c.width << "x" << c.height;
        EXPECT_EQ(rect.height, c.h) << c.width << "x" << c.height;
    }
    // Demo is shared by the whole process; without this the last mode, 1280x1024, would stay set
    // for later tests.
    ResetDemoState();
}

TEST(LoadingScreen, AdvancingWithoutAScreenOnlyCounts) {
    // The count lives in the global Host, so the expected 2 holds only when it starts from zero.
    ResetHostState();
    AdvanceLoadingScreen();
    AdvanceLoadingScreen();
    EXPECT_EQ(Host.ProgressCount, 2);
}

// Bitmaps of one-byte "colours" (all three bytes equal), given top row first.
platform::Bitmap MakeBitmap(int width, int height, const std::vector<std::uint8_t>& topDown) {
    platform::Bitmap bitmap{width, height, {}};
    // Rows are appended from the last to the first, so {1, 2, 3, 4} at 2x2 is stored as the pixels
    // 3, 4, 1, 2. topDown must hold width * height values, since the index is not checked.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            bitmap.bgrBottomUp.insert(bitmap.bgrBottomUp.end(), 3, topDown[y * width + x]);
        }
    }
    return bitmap;
}

// Undoes MakeBitmap's row order. It reads one byte of each pixel, so a difference in the other two
// would not show.
std::vector<std::uint8_t> TopDown(const platform::Bitmap& bitmap) {
    std::vector<std::uint8_t> values;
    for (int y = bitmap.height - 1; y >= 0; --y) {
        for (int x = 0; x < bitmap.width; ++x) {
            values.push_back(bitmap.bgrBottomUp[(y * bitmap.width + x) * 3]);
        }
    }
    return values;
}

TEST(StretchBitmap, StretchesUprightAndClipsToBothBitmaps) {
    const platform::Bitmap source = MakeBitmap(2, 2, {1, 2, 3, 4});
    struct Case {
        const char* name;
        // Counted from the target's top-left corner, and it may reach outside the target. With
        // {-2, -2, 4, 4} the 2x2 source is doubled, and the visible quarter shows just its
        // bottom-right pixel, 4.
        PixelRect destination;
        std::vector<std::uint8_t> target;
    };
    // clang-format off
    const Case cases[] = {
        {"doubled in the middle columns", {1, 0, 2, 4},
         {0, 1, 2, 0,
          0, 1, 2, 0,
          0, 3, 4, 0,
          0, 3, 4, 0}},
        {"clipped at the top-left", {-2, -2, 4, 4},
         {4, 4, 0, 0,
          4, 4, 0, 0,
          0, 0, 0, 0,
          0, 0, 0, 0}},
        {"clipped at the bottom-right", {3, 3, 2, 2},
         {0, 0, 0, 0,
          0, 0, 0, 0,
          0, 0, 0, 0,
          0, 0, 0, 1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new target for each case, filled with 0, which the source does not contain, so
        // untouched pixels can be told apart.
        platform::Bitmap target = MakeBitmap(4, 4, std::vector<std::uint8_t>(16, 0));
        const PixelRect& d = c.destination;
        platform::StretchBitmap(source, 0, 0, 2, 2, target, d.x, d.y, d.width, d.height);
        EXPECT_EQ(TopDown(target), c.target);
    }

    // A source rectangle reaching past a smaller-than-expected picture copies what exists.
    platform::Bitmap target = MakeBitmap(4, 4, std::vector<std::uint8_t>(16, 9));
    // Both rectangles are 4x4, so the scale stays one to one. The 2x2 source fills the top-left
    // quarter and the other pixels keep their 9.
    platform::StretchBitmap(source, 0, 0, 4, 4, target, 0, 0, 4, 4);
    EXPECT_EQ(TopDown(target),
              (std::vector<std::uint8_t>{1, 2, 9, 9, 3, 4, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}));
}

}  // namespace
