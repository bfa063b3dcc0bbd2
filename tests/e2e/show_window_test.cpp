// The real program in a window under X: it opens, runs without its data, and ends with status 0
// on Escape and on a close request.
#include <gtest/gtest.h>

#include <filesystem>

#include "process.h"
#include "x11_close.h"

namespace fs = std::filesystem;

namespace {

// A folder holding only a copy of the program, so it finds no data at all.
fs::path BareProgramFolder() {
    const fs::path folder = MakeTempFolder("bare");
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    return folder;
}

std::vector<std::string> DiskAudio(const fs::path& folder) {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (folder / "audio.raw").string()};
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

    // Held, not tapped: a tap that falls inside the loading time is a press and a release that
    // both wait in the queue, and a released Escape ends nothing.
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

TEST(ShowWindowTest, RefusedDisplayModeShowsTwoErrorBoxesAndEndsWithStatusZero) {
    // Xvfb offers only its own screen size, so 800x600 fullscreen is refused.
    const fs::path folder = BareProgramFolder();
    ChildProcess show((folder / "partyplace").string(), {"--mode", "800x600"}, DiskAudio(folder),
                      folder);
    for (const char* text : {"Unable To Run In Fullscreen!", "Program Will Now Quit"}) {
        const std::string box = WaitForWindow("ERROR", std::chrono::seconds(30), show.Pid());
        ASSERT_FALSE(box.empty()) << "no box saying " << text << "\n" << show.Output();
        CommandOutput("xdotool windowfocus --sync " + box + " key Return");
        // Wait for this box to go before looking for the next one.
        const std::string search = "xdotool search --onlyvisible --name '^ERROR$'";
        for (int i = 0; i < 50 && CommandOutput(search) == box; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_EQ(show.Wait(std::chrono::seconds(20)), 0) << show.Output();
    const std::string log = show.Output();
    const auto first = log.find("ERROR: Unable To Run In Fullscreen!");
    const auto second = log.find("ERROR: Program Will Now Quit");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_LT(first, second);
    EXPECT_TRUE(WaitForWindow("OpenGL", std::chrono::seconds(1)).empty())
        << "the show window stayed";
    fs::remove_all(folder);
}
