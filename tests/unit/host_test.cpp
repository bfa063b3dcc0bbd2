// Program path splitting, screen scale, option parsing and the window procedure's input state.
#include <gtest/gtest.h>

#include <string>

#include "demo/timeline.h"
#include "host/fullscreen_window.h"
#include "host/options.h"
#include "host/program_state.h"
#include "host/split_module_path.h"

TEST(SplitModulePathTest, CutsAfterTheLastSeparatorOfEitherKind) {
    struct Case {
        std::string path, folder, fileName;
    } cases[] = {
        {"/opt/show/partyplace", "/opt/show/", "partyplace"},
        {"C:\\show\\partyplace.exe", "C:\\show\\", "partyplace.exe"},
        {"/mixed\\dir/x", "/mixed\\dir/", "x"},
        {"partyplace", "", "partyplace"},
        {"/", "/", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        std::string folder = "old", fileName = "old";
        SplitModulePath(path, folder, fileName);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(fileName, c.fileName) << c.path;
        if (!c.folder.empty()) EXPECT_EQ(path, c.folder) << c.path;
    }
}

TEST(ScreenScaleTest, MapsTheAuthoredLayoutOntoTheMode) {
    struct Case {
        int width, height;
        float sx, sy;
    } cases[] = {
        {1024, 768, 1.0f, 1.0f},
        {800, 600, 0.78125f, 0.78125f},
        {1280, 1024, 1.25f, 1.3333334f},
    };
    for (const Case& c : cases) {
        DisplayMode = DisplayModeRecord{c.width, c.height, 32, 60};
        ComputeScreenScale();
        EXPECT_EQ(ScreenScale.sx, c.sx) << c.width;
        EXPECT_EQ(ScreenScale.sy, c.sy) << c.height;
    }
}

TEST(ModeOptionTest, AcceptsTheFourFormsAndRejectsOthers) {
    // Without a colour depth the mode has 32 bits per pixel; without a rate, 0 (any).
    struct Case {
        const char* text;
        int width, height, bitsPerPixel, refreshRate;
    } cases[] = {
        {"1024x768", 1024, 768, 32, 0},
        {"1280x1024x16@75", 1280, 1024, 16, 75},
        {"800x600@60", 800, 600, 32, 60},
        {"800x600x24", 800, 600, 24, 0},
    };
    for (const Case& c : cases) {
        const auto mode = ParseModeOption(c.text);
        ASSERT_TRUE(mode) << c.text;
        EXPECT_EQ(mode->width, c.width) << c.text;
        EXPECT_EQ(mode->height, c.height) << c.text;
        EXPECT_EQ(mode->bitsPerPixel, c.bitsPerPixel) << c.text;
        EXPECT_EQ(mode->refreshRate, c.refreshRate) << c.text;
    }
    for (const char* bad : {"", "1024", "1024x", "x768", "1024*768", "10x10", "1024x768@",
                            "-800x600", "800x600 ", "99999999x600"}) {
        EXPECT_FALSE(ParseModeOption(bad)) << bad;
    }
}

TEST(MainWindowProcTest, KeepsActivityAndKeyStates) {
    using platform::Event;
    using platform::EventKind;
    WindowActive = 1;
    QuitPosted = false;

    MainWindowProc(Event{EventKind::Minimised});
    EXPECT_EQ(WindowActive, 0);
    MainWindowProc(Event{EventKind::Restored});
    EXPECT_EQ(WindowActive, 1);

    Event key{EventKind::KeyDown};
    key.key = 27;
    MainWindowProc(key);
    EXPECT_EQ(KeyStates[27], 1);
    key.kind = EventKind::KeyUp;
    MainWindowProc(key);
    EXPECT_EQ(KeyStates[27], 0);

    // Codes of 256 and above (SDL's non-character keys) are ignored, never written.
    for (int code : {256, 1 << 30, -1}) {
        key.kind = EventKind::KeyDown;
        key.key = code;
        MainWindowProc(key);
    }
    for (int k = 0; k < 256; ++k) EXPECT_EQ(KeyStates[k], 0) << k;

    // What a size event does to GL is checked in the GL tests (ViewportTest).
    EXPECT_FALSE(QuitPosted);
    MainWindowProc(Event{EventKind::CloseRequest});
    EXPECT_TRUE(QuitPosted);
    QuitPosted = false;
}

TEST(SceneDispatchTest, StartTimesAreExclusiveLowerBounds) {
    struct Case {
        float nowMs;
        int routine;
    } cases[] = {
        {-5.0f, -1},    {0.0f, -1},      {0.001f, 0},         {3000.0f, 0},
        {3000.5f, 1},   {55000.0f, 1},   {55001.0f, 2},       {235999.0f, 9},
        {236000.0f, 9}, {236000.1f, 10}, {10'000'000.0f, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(FindSceneRoutine(c.nowMs), c.routine) << c.nowMs;
}
