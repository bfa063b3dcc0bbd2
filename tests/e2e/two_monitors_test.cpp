// The show with two monitors (Xorg's dummy driver, tests/support/two_monitors.h): the primary
// on the right, the other on the left with a mode only it has. The show plays on the monitor
// chosen (in the dialog, or with --display) in exactly the mode chosen; the other monitor keeps
// its mode; a mode the chosen monitor lacks is refused, never replaced by a neighbour or played
// on the other monitor.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "process.h"
#include "support/two_monitors.h"
#include "x11_keys.h"

namespace fs = std::filesystem;

namespace {

class TwoMonitorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = MakeTempFolder("monitors");
        fs::copy_file(PARTYPLACE_BINARY, folder_ / "partyplace");
        fs::create_directory(folder_ / "data");  // no content, but a show to play
        monitors_ = std::make_unique<TwoMonitors>(folder_);
        if (!monitors_->Started()) {
            GTEST_SKIP() << "Xorg with the dummy driver cannot start here: " << monitors_->Log();
        }
        ASSERT_FALSE(monitors_->Name().empty()) << monitors_->Log();
    }
    void TearDown() override {
        monitors_.reset();
        fs::remove_all(folder_);
    }

    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& args) {
        return std::make_unique<ChildProcess>((folder_ / "partyplace").string(), args,
                                              std::vector<std::string>{"SDL_AUDIODRIVER=dummy"},
                                              folder_);
    }

    // Waits until the output shows the mode; false after 20 s.
    bool WaitForMode(const std::string& output, const std::string& mode) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            if (monitors_->Mode(output) == mode) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::string Geometry(const std::string& window) {
        return monitors_->Run("xdotool getwindowgeometry " + window + " | sed -n 2,3p");
    }

    fs::path folder_;
    std::unique_ptr<TwoMonitors> monitors_;
};

TEST_F(TwoMonitorTest, ListModesNamesEachMonitorWithItsOwnModes) {
    auto list = Start({"--list-modes"});
    ASSERT_EQ(list->Wait(std::chrono::seconds(20)), 0) << list->Output();
    const std::string output = list->Output();
    const std::size_t first = output.find("0: DUMMY0 1280x1024 at 1024,0\n");
    const std::size_t second = output.find("1: DUMMY1 1024x768 at 0,0\n");
    ASSERT_NE(first, std::string::npos) << output;
    ASSERT_NE(second, std::string::npos) << output;
    const std::size_t only = output.find("1366x777");
    EXPECT_GT(only, second) << "1366x777 is DUMMY1's alone\n" << output;
    EXPECT_NE(output.find("1024x768x24bpp", second), std::string::npos) << output;
}

// The report's case: --mode of a size only the left monitor has. On the primary it is refused
// with the boxes (and nothing switched); with --display 1 it plays there, and the primary keeps
// its mode; Escape gives the left monitor its mode back.
TEST_F(TwoMonitorTest, ModeOfTheOtherMonitorIsRefusedOrPlayedOnTheMonitorNamed) {
    auto refused = Start({"--mode", "1366x777"});
    const std::string box = WaitForWindow("ERROR", std::chrono::seconds(30), refused->Pid());
    ASSERT_FALSE(box.empty()) << refused->Output();
    EXPECT_EQ(monitors_->Mode("DUMMY0"), "1280x1024+1024+0");
    EXPECT_EQ(monitors_->Mode("DUMMY1"), "1024x768+0+0");
    kill(refused->Pid(), SIGTERM);  // ends the box as closing it would
    EXPECT_EQ(refused->Wait(std::chrono::seconds(20)), 1) << refused->Output();
    EXPECT_NE(refused->Output().find("Unable To Run In Fullscreen!"), std::string::npos);

    for (const std::string& display : {"1", "DUMMY1"}) {
        SCOPED_TRACE("--display " + display);
        auto show = Start({"--display", display, "--mode", "1366x777"});
        const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show->Pid());
        ASSERT_FALSE(window.empty()) << show->Output();
        EXPECT_TRUE(WaitForMode("DUMMY1", "1366x777+0+0")) << monitors_->Run("xrandr");
        EXPECT_EQ(monitors_->Mode("DUMMY0"), "1280x1024+1024+0");
        EXPECT_EQ(Geometry(window), "  Position: 0,0 (screen: 0)\n  Geometry: 1366x777");
        TapKey(window, "Escape");
        EXPECT_EQ(show->Wait(std::chrono::seconds(30)), 0) << show->Output();
        EXPECT_TRUE(WaitForMode("DUMMY1", "1024x768+0+0")) << monitors_->Run("xrandr");
    }

    auto unknown = Start({"--display", "DUMMY7", "--mode", "1366x777"});
    EXPECT_EQ(unknown->Wait(std::chrono::seconds(20)), 2) << unknown->Output();
    EXPECT_NE(unknown->Output().find("there are: 0 DUMMY0, 1 DUMMY1"), std::string::npos)
        << unknown->Output();
}

// Leaving full screen gives the monitor its desktop mode back, and the show goes on in a window
// of the mode's size.
TEST_F(TwoMonitorTest, LeavingFullScreenRestoresTheSwitchedMode) {
    auto show = Start({"--display", "1", "--mode", "800x600"});
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show->Pid());
    ASSERT_FALSE(window.empty()) << show->Output();
    ASSERT_TRUE(WaitForMode("DUMMY1", "800x600+0+0")) << monitors_->Run("xrandr");
    TapKey(window, "F11");
    EXPECT_TRUE(WaitForMode("DUMMY1", "1024x768+0+0")) << monitors_->Run("xrandr");
    EXPECT_EQ(monitors_->Mode("DUMMY0"), "1280x1024+1024+0");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(show->Running()) << show->Output();
    TapKey(window, "Escape");
    EXPECT_EQ(show->Wait(std::chrono::seconds(30)), 0) << show->Output();
}

// The dialog opens on the primary monitor (the description's place on it), that monitor chosen:
// OK plays there in its desktop mode and leaves the left monitor alone. Choosing the left
// monitor in the dialog plays on it.
TEST_F(TwoMonitorTest, DialogPlaysOnTheMonitorChosenInIt) {
    struct Case {
        const char* name;
        const char* keys;  // after the dialog shows, before Return
        const char* geometry;
    } cases[] = {
        {"the primary, preselected", "", "  Position: 1024,0 (screen: 0)\n  Geometry: 1280x1024"},
        {"the left one, chosen", "shift+Tab Down",
         "  Position: 0,0 (screen: 0)\n  Geometry: 1024x768"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto show = Start({});
        std::string dialog;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (dialog.empty() && std::chrono::steady_clock::now() < end) {
            dialog = monitors_->Run("xdotool search --onlyvisible --pid " +
                                    std::to_string(show->Pid()) + " | head -n 1");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(dialog.empty()) << show->Output();
        EXPECT_EQ(Geometry(dialog), "  Position: 1464,432 (screen: 0)\n  Geometry: 400x270");
        monitors_->Run("xdotool windowfocus --sync " + dialog + " key " + c.keys + " Return");
        const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show->Pid());
        ASSERT_FALSE(window.empty()) << show->Output();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(Geometry(window), c.geometry);
        EXPECT_EQ(monitors_->Mode("DUMMY0"), "1280x1024+1024+0");
        EXPECT_EQ(monitors_->Mode("DUMMY1"), "1024x768+0+0");
        TapKey(window, "Escape");
        EXPECT_EQ(show->Wait(std::chrono::seconds(30)), 0) << show->Output();
    }
}

}  // namespace
