// The display-mode dialog's logic without a window: entry text, list order, where the desktop's
// mode is preselected, the parse of the chosen entry, the dialog's place and its picture.
#include "host/mode_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "assets/warning.h"
#include "support/scratch_folder.h"
#include "support/test_pictures.h"

namespace {

using Entries = std::vector<std::string>;

// The same table is used in both directions, so a change to the text format has to be made in the
// formatter and the parser together. A refresh rate of 0 is written out as 0Hz and is not left
// away.
TEST(ModeEntryText, FormatsEveryFieldAndRoundTripsThroughTheParse) {
    const struct {
        platform::VideoMode mode;
        const char* text;
    } cases[] = {
        {{1024, 768, 32, 85}, "1024x768x32bpp 85Hz"},
        {{640, 480, 16, 0}, "640x480x16bpp 0Hz"},
        {{1920, 1080, 24, 144}, "1920x1080x24bpp 144Hz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatModeEntry(c.mode), c.text);
        platform::VideoMode parsed;
        // The result is the number of fields read, and 4 means width, height, depth and refresh
        // rate were all found.
        EXPECT_EQ(ParseModeEntry(c.text, parsed), 4) << c.text;
        EXPECT_EQ(parsed.width, c.mode.width) << c.text;
        EXPECT_EQ(parsed.height, c.mode.height) << c.text;
        EXPECT_EQ(parsed.bitsPerPixel, c.mode.bitsPerPixel) << c.text;
        EXPECT_EQ(parsed.refreshRate, c.mode.refreshRate) << c.text;
    }
}

// The parse stores fields from left to right and stops at the first one it cannot read. "800x600"
// therefore returns 2 and turns {5, 6, 7, 9} into {800, 600, 7, 9}. A caller has to look at the
// count to know which fields came from the text.
TEST(ModeEntryText, ParseLeavesFieldsTheTextDoesNotHold) {
    const struct {
        const char* text;
        int fields;
        platform::VideoMode expected;
    } cases[] = {
        {"800x600", 2, {800, 600, 7, 9}},
        {"x", 0, {5, 6, 7, 9}},
        {"", 0, {5, 6, 7, 9}},
        {"1024x768x32bpp", 3, {1024, 768, 32, 9}},
    };
    for (const auto& c : cases) {
        // Four different starting values that no case's text contains, so a field that was wrongly
        // cleared or overwritten shows up.
        platform::VideoMode mode{5, 6, 7, 9};
        EXPECT_EQ(ParseModeEntry(c.text, mode), c.fields) << c.text;
        EXPECT_EQ(mode.width, c.expected.width) << c.text;
        EXPECT_EQ(mode.height, c.expected.height) << c.text;
        EXPECT_EQ(mode.bitsPerPixel, c.expected.bitsPerPixel) << c.text;
        EXPECT_EQ(mode.refreshRate, c.expected.refreshRate) << c.text;
    }
}

// Characters decide the order, not numbers: 1024 and 1280 come before 640 because '1' is less than
// '6'. For the same reason 120Hz precedes 60Hz and 32bpp precedes 8bpp. The entry given twice must
// still be there twice, because a position in this list is what the search returns.
TEST(ModeEntryOrder, SortsAsTextNotByNumberAndKeepsDuplicates) {
    Entries entries = {
        "800x600x32bpp 60Hz",  "640x480x32bpp 60Hz",  "1024x768x32bpp 85Hz", "640x480x8bpp 60Hz",
        "640x480x32bpp 120Hz", "1024x768x16bpp 60Hz", "640x480x32bpp 60Hz",  "1280x1024x32bpp 60Hz",
    };
    SortModeEntries(entries);
    const Entries expected = {
        "1024x768x16bpp 60Hz", "1024x768x32bpp 85Hz", "1280x1024x32bpp 60Hz", "640x480x32bpp 120Hz",
        "640x480x32bpp 60Hz",  "640x480x32bpp 60Hz",  "640x480x8bpp 60Hz",    "800x600x32bpp 60Hz",
    };
    EXPECT_EQ(entries, expected);
}

// A plain byte comparison would give "ABD", "Abb", "abc", since capitals sort before small
// letters. The expected order is only reached when case is ignored.
TEST(ModeEntryOrder, IgnoresCase) {
    Entries entries = {"abc", "ABD", "Abb"};
    SortModeEntries(entries);
    EXPECT_EQ(entries, (Entries{"Abb", "abc", "ABD"}));
}

// The search begins at start + 1, goes on past the end to index 0 and looks at start itself last.
// For "640x480" from 4 it visits 5, 0, 1, 2 and then finds 3. That is why a list with duplicates
// searched from 0 gives 1 and not 0.
TEST(ModeEntrySearch, FindsTheFirstPrefixMatchAfterTheStartAndWraps) {
    const Entries list = {
        "1024x768x32bpp 60Hz",  // 0
        "1024x768x32bpp 60Hz",  // 1
        "1024x768x32bpp 60Hz",  // 2
        "640x480x32bpp 60Hz",   // 3
        "800x600x32bpp 60Hz",   // 4
        "800x600x32bpp 60Hz",   // 5
    };
    const struct {
        const char* name;
        Entries entries;
        // Has to be a prefix of the entry, not the other way round: "800x600" finds the full
        // entry, but a text longer than the entry finds nothing.
        std::string text;
        int start;
        // An empty optional stands for no match, which keeps it apart from a match at index 0.
        std::optional<int> expected;
    } cases[] = {
        {"duplicates: first after index 0", list, "1024x768x32bpp 60Hz", 0, 1},
        {"index 0 only when nothing later matches", list, "1024x768x32bpp 60Hz", 2, 0},
        {"only index 0 matches", {"a", "b", "c"}, "a", 0, 0},
        {"unique later entry", list, "640x480x32bpp 60Hz", 0, 3},
        {"prefix of an entry", list, "800x600", 0, 4},
        {"case is ignored", list, "800X600X32BPP 60hz", 0, 4},
        {"wraps past the end", list, "640x480", 4, 3},
        {"start itself is searched last", list, "640x480", 3, 3},
        {"a negative start searches from the top", list, "1024x768", -1, 0},
        {"no match", list, "1280x1024x32bpp 60Hz", 0, std::nullopt},
        {"longer than every entry", list, "800x600x32bpp 60Hz and more", 0, std::nullopt},
        {"empty list", {}, "640x480", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindModeEntry(c.entries, c.text, c.start), c.expected) << c.name;
    }
}

// The list the dialog shows for a display's modes: entries sorted as text, and the desktop's own
// mode preselected wherever the sort puts it.
TEST(ModeList, PreselectsTheDesktopsEntryWhereverTheSortPutsIt) {
    using platform::VideoMode;
    // Deliberately out of text order, so an index into this vector differs from the index in the
    // sorted list. 1024x768 is at 1 in both, but 800x600 moves from 0 to 3.
    const std::vector<VideoMode> modes = {
        {800, 600, 32, 60}, {1024, 768, 32, 60}, {1024, 600, 32, 60}, {640, 480, 32, 60}};
    const Entries sorted = {"1024x600x32bpp 60Hz", "1024x768x32bpp 60Hz", "640x480x32bpp 60Hz",
                            "800x600x32bpp 60Hz"};
    const struct {
        const char* name;
        std::vector<VideoMode> modes;
        // All four fields must agree with a listed mode. 1024x768 at 75 Hz matches nothing here,
        // although the same size is listed at 60 Hz.
        std::optional<VideoMode> desktop;
        Entries entries;
        // An index into the sorted entries, or -1 when nothing is preselected. With the desktop's
        // mode listed twice it is 1, the same answer FindModeEntry gives for a search from index
        // 0.
        int preselected;
    } cases[] = {
        {"second entry", modes, VideoMode{1024, 768, 32, 60}, sorted, 1},
        {"last entry", modes, VideoMode{800, 600, 32, 60}, sorted, 3},
        {"first entry", modes, VideoMode{1024, 600, 32, 60}, sorted, 0},
        {"another refresh rate is another mode", modes, VideoMode{1024, 768, 32, 75}, sorted, -1},
        {"no desktop mode", modes, std::nullopt, sorted, -1},
        {"listed twice: the copy after the first",
         {{640, 480, 32, 60}, {640, 480, 32, 60}, {800, 600, 32, 60}},
         VideoMode{640, 480, 32, 60},
         {"640x480x32bpp 60Hz", "640x480x32bpp 60Hz", "800x600x32bpp 60Hz"},
         1},
        {"no modes", {}, VideoMode{1024, 768, 32, 60}, {}, -1},
    };
    for (const auto& c : cases) {
        const ModeList list = MakeModeList(c.modes, c.desktop);
        EXPECT_EQ(list.entries, c.entries) << c.name;
        EXPECT_EQ(list.preselected, c.preselected) << c.name;
    }
}

// The expected places follow from a dialog of 400x160 centred on the screen: (1024 - 400) / 2 =
// 312 and (768 - 160) / 2 = 304. At 1025x769 the differences are 625 and 609, and the lost halves
// give the same place. The smallest screen tried is exactly the dialog's size, which puts it at 0,
// 0.
TEST(ModeDialogPlace, HalvesTheUnsignedDifferencesByAShift) {
    const struct {
        int width, height, x, y;
    } cases[] = {
        {1024, 768, 312, 304},  {1280, 1024, 440, 432},
        {1920, 1080, 760, 460}, {1025, 769, 312, 304},  // odd differences round down
        {400, 160, 0, 0},
    };
    for (const auto& c : cases) {
        const DialogOrigin origin = ModeDialogOrigin(c.width, c.height);
        EXPECT_EQ(origin.x, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(origin.y, c.y) << c.width << "x" << c.height;
    }
}

// The text must match in full, either the number as it is normally written or the name with the
// same case. "01" is refused even though it would read as 1, and an empty text selects no monitor.
TEST(MonitorChoice, FindsAMonitorByItsNumberOrItsOutputsName) {
    // The fields are number, output name, x, y, width and height. Monitor 0 stands to the right of
    // monitor 1, so the numbers do not follow the positions on the desktop.
    const std::vector<platform::Monitor> monitors = {{0, "DUMMY0", 1024, 0, 1280, 1024},
                                                     {1, "DUMMY1", 0, 0, 1024, 768}};
    const struct {
        const char* text;
        std::optional<int> found;
    } cases[] = {
        {"0", 0},
        {"1", 1},
        {"DUMMY1", 1},
        {"DUMMY0", 0},
        {"2", std::nullopt},       // no third monitor
        {"dummy1", std::nullopt},  // names are as the system spells them
        {"01", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FindMonitor(monitors, c.text), c.found) << c.text;
}

// Monitors keep the order they are given in, while each one's modes are sorted as text: 640x480,
// 1366x777, 1024x768 comes out as 1024x768, 1366x777, 640x480. The mark "(current)" goes to the
// mode equal to that monitor's own desktop mode, wherever the sort puts it.
TEST(MonitorChoice, ListsEachMonitorWithItsOwnModesInTheDialogsOrder) {
    const std::vector<MonitorModes> monitors = {
        {{0, "DUMMY0", 1024, 0, 1280, 1024},
         {{1280, 1024, 24, 60}, {800, 600, 24, 60}},
         platform::VideoMode{1280, 1024, 24, 60}},
        {{1, "DUMMY1", 0, 0, 1024, 768},
         {{640, 480, 24, 60}, {1366, 777, 24, 72}, {1024, 768, 24, 60}},
         platform::VideoMode{1024, 768, 24, 60}},
    };
    EXPECT_EQ(DescribeMonitors(monitors),
              "0: DUMMY0 1280x1024 at 1024,0\n"
              "  1280x1024x24bpp 60Hz (current)\n"
              "  800x600x24bpp 60Hz\n"
              "1: DUMMY1 1024x768 at 0,0\n"
              "  1024x768x24bpp 60Hz (current)\n"
              "  1366x777x24bpp 72Hz\n"
              "  640x480x24bpp 60Hz\n");
}

// LoadDialogPicture reads data/2d/setup.jpg from the working directory; each test gets a fresh
// one and collects the warnings.
class DialogPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must be read before the working directory changes below, or TearDown would have no way
        // back.
        previousFolder = std::filesystem::current_path();
        std::filesystem::create_directories(folder.Path("data/2d"));
        std::filesystem::current_path(folder.Root());
        // The sink holds a pointer to this fixture, so it must not outlive the test. TearDown puts
        // the earlier sink back while the fixture still exists.
        previousSink = SetWarningSink([this](const Warning& w) { warnings.push_back(w); });
    }
    // The sink and the working directory belong to the whole process, so both are restored here,
    // before the members, the scratch folder among them, are destroyed.
    void TearDown() override {
        SetWarningSink(previousSink);
        std::filesystem::current_path(previousFolder);
    }

    // Writes a JPEG whose top half is red and bottom half blue.
    static void WriteSplitPicture(int width, int height) {
        // Starts as all zeros, so the loop sets just red and blue and green stays 0. The cast
        // makes the multiplication run in size_t instead of int.
        std::vector<std::uint8_t> rgbTopDown(static_cast<std::size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = &rgbTopDown[(static_cast<std::size_t>(y) * width + x) * 3];
                const bool top = y < height / 2;
                p[0] = top ? 255 : 0;
                p[2] = top ? 0 : 255;
            }
        }
        // An ASSERT needs a function that returns void, and when it fails it leaves this helper,
        // not the test that called it.
        ASSERT_TRUE(WriteTestPicture("data/2d/setup.jpg", width, height, 3, rgbTopDown));
    }

    ScratchFolder folder;
    std::filesystem::path previousFolder;
    WarningSink previousSink;
    std::vector<Warning> warnings;
};

// A 400x200 picture loads without a warning, unlike the 64x32 one below. The rows are packed
// without padding, 1200 bytes each, so the top row begins at byte 199 * 1200 = 238800.
TEST_F(DialogPictureTest, DecodesBottomRowFirstInBlueGreenRedOrder) {
    WriteSplitPicture(400, 200);
    const platform::Bitmap picture = LoadDialogPicture();
    ASSERT_EQ(picture.width, 400);
    ASSERT_EQ(picture.height, 200);
    // An ASSERT because the pointers below reach into the last row; with a shorter buffer they
    // would point outside it.
    ASSERT_EQ(picture.bgrBottomUp.size(), 400u * 200u * 3u);
    EXPECT_TRUE(warnings.empty());
    // First stored row is the picture's bottom row (blue), the last its top row (red).
    const std::uint8_t* bottomLeft = &picture.bgrBottomUp[0];
    const std::uint8_t* topLeft = &picture.bgrBottomUp[199u * 400u * 3u];
    // JPEG is lossy, so the colours are checked against limits and not for exactly 255 and 0.
    EXPECT_GT(bottomLeft[0], 200);  // blue first
    EXPECT_LT(bottomLeft[2], 60);
    EXPECT_LT(topLeft[0], 60);
    EXPECT_GT(topLeft[2], 200);  // red last
}

// An unexpected size is reported but does not stop the load: the pixels arrive at 64x32, neither
// stretched nor cropped, with one warning that names the file.
TEST_F(DialogPictureTest, OtherSizeIsKeptAndWarnedAbout) {
    WriteSplitPicture(64, 32);
    const platform::Bitmap picture = LoadDialogPicture();
    EXPECT_EQ(picture.width, 64);
    EXPECT_EQ(picture.height, 32);
    EXPECT_EQ(picture.bgrBottomUp.size(), 64u * 32u * 3u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].file, "data/2d/setup.jpg");
}

// SetUp creates the folder but no picture. The loader then returns a bitmap of width 0 with no
// pixels, which a caller can test for, and warns exactly once.
TEST_F(DialogPictureTest, MissingFileGivesAnEmptyPictureAndOneWarning) {
    const platform::Bitmap picture = LoadDialogPicture();
    EXPECT_EQ(picture.width, 0);
    EXPECT_TRUE(picture.bgrBottomUp.empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].file, "data/2d/setup.jpg");
}

}  // namespace
