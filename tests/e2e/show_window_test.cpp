// The real program in a window under X: it opens, runs without its data, ends with status 0 on
// Escape (held or tapped, also while loading) and on a close request, starts the show on black
// bars, and ends with status 1 after the "ERROR" boxes of a window that could not be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "demo/demo_state.h"
#include "demo/timeline.h"
#include "process.h"
#include "support/test_pictures.h"
#include "x11_close.h"
#include "x11_grab.h"
#include "x11_keys.h"

namespace fs = std::filesystem;

namespace {

// A folder holding only a copy of the program, so it finds no data at all.
fs::path BareProgramFolder() {
    const fs::path folder = MakeTempFolder("bare");
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    return folder;
}

// The program with the forge's data: loading takes seconds, so a key pressed as soon as the
// window shows falls inside it.
fs::path ForgeDataFolder() {
    const fs::path folder = BareProgramFolder();
    // A copy: the show holds each scene file while it reads it, and other tests read the build's.
    fs::copy(PARTYPLACE_DATA_DIR, folder / "data", fs::copy_options::recursive);
    return folder;
}

// The program with just two pictures as data: a white loading background and a blue opening
// picture. Loading is short, and the loading screen, the show's first routine (blue, whitening
// over 3 s) and black are easy to tell apart.
fs::path BrightLoaderFolder() {
    const fs::path folder = BareProgramFolder();
    fs::create_directories(folder / "data/2d");
    const std::uint8_t white[3] = {255, 255, 255};
    const std::uint8_t blue[3] = {0, 0, 255};
    EXPECT_TRUE(WriteTestPicture((folder / "data/2d/loader_back.jpg").string(), 1024, 768, 3,
                                 TwoBandPicture(1024, 768, white, white)));
    EXPECT_TRUE(WriteTestPicture((folder / "data/2d/progress40.jpg").string(), 64, 64, 3,
                                 TwoBandPicture(64, 64, blue, blue)));
    return folder;
}

std::vector<std::string> DiskAudio(const fs::path& folder) {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (folder / "audio.raw").string()};
}

// Grabs the window until it shows the opening routine of BrightLoaderFolder's data (its centre
// still clearly blue, in the first second or so); an empty picture after the deadline.
WindowPicture WaitForOpeningFrame(const std::string& window, std::chrono::seconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        WindowPicture picture = GrabWindow(window);
        if (!picture.rgb.empty()) {
            const std::uint8_t* centre = picture.At(picture.width / 2, picture.height / 2);
            if (centre[2] > 200 && centre[0] < 150 && centre[1] < 150) return picture;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

// Routine 0's frame count from the --stats table; -1 when the table is missing.
int OpeningRoutineFrames(const std::string& output) {
    std::smatch match;
    if (!std::regex_search(output, match, std::regex(R"(stats:\s+0\s+0\s+(\d+)\s)"))) return -1;
    return std::stoi(match[1]);
}

}  // namespace

TEST(ShowWindowTest, EscapeEndsTheShowWithStatusZeroEvenWithoutData) {
    const fs::path folder = BareProgramFolder();
    ChildProcess show((folder / "partyplace").string(), {"--windowed", "--mode", "640x480"},
                      DiskAudio(folder), folder);
    ASSERT_TRUE(show.Started());
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output();
    // Frames keep coming while nothing is pressed.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(show.Running()) << show.Output();
    EXPECT_EQ(CommandOutput("xdotool getwindowgeometry " + window + " | grep Geometry"),
              "  Geometry: 640x480");

    // Held down until the show has ended (taps have their own test).
    CommandOutput("xdotool keydown --window " + window + " Escape");
    EXPECT_EQ(show.Wait(std::chrono::seconds(20)), 0) << show.Output();
    CommandOutput("xdotool keyup Escape");
    // The missing music is named once; the show still ran.
    EXPECT_NE(show.Output().find("data/msx/msx.mp3"), std::string::npos) << show.Output();
    fs::remove_all(folder);
}

TEST(ShowWindowTest, CloseRequestEndsTheShowWithStatusZero) {
    const fs::path folder = BareProgramFolder();
    ChildProcess show((folder / "partyplace").string(), {"--windowed", "--mode", "640x480"},
                      DiskAudio(folder), folder);
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output();
    ASSERT_TRUE(SendCloseRequest(window));
    EXPECT_EQ(show.Wait(std::chrono::seconds(20)), 0) << show.Output();
    fs::remove_all(folder);
}

TEST(ShowWindowTest, BadOptionValueIsNamedWithStatusTwo) {
    const fs::path folder = MakeTempFolder("options");
    ChildProcess show(PARTYPLACE_BINARY, {"--mode", "huge"}, {}, folder);
    EXPECT_EQ(show.Wait(std::chrono::seconds(10)), 2);
    EXPECT_NE(show.Output().find("'huge'"), std::string::npos) << show.Output();
    fs::remove_all(folder);
}

// A tap is a press and a release that the program takes in one pass of its event pump: between
// two frames, or both waiting in the queue while the content loads. The press alone must end
// the show.
TEST(ShowWindowTest, EscapeTapEndsTheShowDuringLoadingAndDuringPlayback) {
    struct Case {
        const char* when;
        bool duringLoading;
    } cases[] = {{"during loading", true}, {"during playback", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        const fs::path folder = c.duringLoading ? ForgeDataFolder() : BrightLoaderFolder();
        ChildProcess show((folder / "partyplace").string(),
                          {"--windowed", "--mode", "640x480", "--stats"}, DiskAudio(folder),
                          folder);
        ASSERT_TRUE(show.Started());
        const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
        ASSERT_FALSE(window.empty()) << show.Output();
        if (!c.duringLoading) {
            ASSERT_FALSE(WaitForOpeningFrame(window, std::chrono::seconds(30)).rgb.empty())
                << show.Output();
        }
        ASSERT_TRUE(TapKey(window, "Escape"));
        EXPECT_EQ(show.Wait(std::chrono::seconds(30)), 0) << show.Output();
        const int frames = OpeningRoutineFrames(show.Output());
        if (c.duringLoading) {
            EXPECT_EQ(frames, 0) << "a press during loading ends the show before its first frame\n"
                                 << show.Output();
        } else {
            EXPECT_GT(frames, 0) << show.Output();
        }
        fs::remove_all(folder);
    }
}

// The loading screen covers the whole window; the opening routine draws only the band between
// the letterbox bars, which must be black from its first frame on.
TEST(ShowWindowTest, LetterboxBarsAreBlackWhenTheShowStarts) {
    const fs::path folder = BrightLoaderFolder();
    ChildProcess show((folder / "partyplace").string(), {"--windowed", "--mode", "640x480"},
                      DiskAudio(folder), folder);
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output();
    const WindowPicture frame = WaitForOpeningFrame(window, std::chrono::seconds(30));
    ASSERT_FALSE(frame.rgb.empty()) << "no frame of the opening routine seen\n" << show.Output();
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);

    // The program's own band for this size; GL counts its rows from the bottom.
    Demo.DisplayMode = DisplayModeRecord{640, 480, 0, 0};
    ComputeScreenScale();
    const BandViewport band = LetterboxBand();
    const int bandTop = frame.height - band.y - band.height;
    const int bandBottom = frame.height - band.y;  // first row below the band
    ASSERT_GT(bandTop, 0);
    ASSERT_LT(bandBottom, frame.height);
    int litPixels = 0;
    std::string firstLit;
    for (int y = 0; y < frame.height; ++y) {
        if (y >= bandTop && y < bandBottom) continue;
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = frame.At(x, y);
            if (p[0] <= 8 && p[1] <= 8 && p[2] <= 8) continue;
            if (litPixels++ == 0) {
                firstLit = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                           std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                           std::to_string(p[2]);
            }
        }
    }
    EXPECT_EQ(litPixels, 0) << "bar pixel " << firstLit;
    const std::uint8_t* inBand = frame.At(frame.width / 2, (bandTop + bandBottom) / 2);
    EXPECT_GT(inBand[2], 200) << "the band shows the opening picture";

    CommandOutput("xdotool key --window " + window + " Escape");
    EXPECT_EQ(show.Wait(std::chrono::seconds(30)), 0) << show.Output();
    fs::remove_all(folder);
}

// Every failure to open the window is shown in its own box and the program then ends with
// status 1: a show that could not be shown is a failure.
TEST(ShowWindowTest, WindowFailuresShowTheirBoxesAndEndWithStatusOne) {
    // Xvfb offers one mode: its screen's size and depth (24 bits here).
    std::string screen = CommandOutput("xdotool getdisplaygeometry");
    std::replace(screen.begin(), screen.end(), ' ', 'x');
    const std::vector<std::string> refused = {"Unable To Run In Fullscreen!",
                                              "Program Will Now Quit"};
    struct Case {
        const char* failure;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        std::vector<std::string> boxes;
    } cases[] = {
        {"no GL library",
         {"--windowed", "--mode", "640x480"},
         {"SDL_OPENGL_LIBRARY=/nonexistent"},
         {"Window Creation Error."}},
        {"a size the display does not have", {"--mode", "800x600"}, {}, refused},
        {"a depth the display does not have", {"--mode", screen + "x16"}, {}, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        const fs::path folder = BareProgramFolder();
        std::vector<std::string> environment = DiskAudio(folder);
        environment.insert(environment.end(), c.environment.begin(), c.environment.end());
        ChildProcess show((folder / "partyplace").string(), c.args, environment, folder);
        ASSERT_TRUE(show.Started());
        for (const std::string& text : c.boxes) {
            const std::string box = WaitForWindow("ERROR", std::chrono::seconds(30), show.Pid());
            ASSERT_FALSE(box.empty()) << "no box saying " << text << "\n" << show.Output();
            // Wait for this box to go before looking for the next one. A box that is mapped but
            // not yet taking keys drops the first Return, so it is pressed again until it goes.
            const std::string search = "xdotool search --all --onlyvisible --pid " +
                                       std::to_string(show.Pid()) + " --name '^ERROR$'";
            for (int i = 0; i < 100 && CommandOutput(search) == box; ++i) {
                if (i % 10 == 0) CommandOutput("xdotool windowfocus --sync " + box + " key Return");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            ASSERT_NE(CommandOutput(search), box) << "the box saying " << text << " stayed";
        }
        EXPECT_EQ(show.Wait(std::chrono::seconds(20)), 1) << show.Output();
        // The same texts, in the same order, on stderr.
        const std::string log = show.Output();
        std::size_t from = 0;
        for (const std::string& text : c.boxes) {
            const std::size_t at = log.find("ERROR: " + text, from);
            ASSERT_NE(at, std::string::npos) << text << "\n" << log;
            from = at + 1;
        }
        fs::remove_all(folder);
    }
}

// --mode with a size alone takes the display's best mode of that size, whatever its depth.
TEST(ShowWindowTest, ModeOfTheScreensSizeAlonePlaysFullscreen) {
    std::string screen = CommandOutput("xdotool getdisplaygeometry");
    std::replace(screen.begin(), screen.end(), ' ', 'x');
    const fs::path folder = BareProgramFolder();
    ChildProcess show((folder / "partyplace").string(), {"--mode", screen}, DiskAudio(folder),
                      folder);
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output();
    EXPECT_EQ(CommandOutput("xdotool getwindowgeometry " + window + " | grep Geometry"),
              "  Geometry: " + screen);
    CommandOutput("xdotool key --window " + window + " Escape");
    EXPECT_EQ(show.Wait(std::chrono::seconds(30)), 0) << show.Output();
    EXPECT_EQ(show.Output().find("ERROR"), std::string::npos) << show.Output();
    fs::remove_all(folder);
}
