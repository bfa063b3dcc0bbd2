// The real program without --mode on a 1024x768 X screen of its own: the mode dialog comes
// first, 40 pixels below the screen's centre; Enter starts the show in the preselected (desktop)
// mode, Escape ends the program with status 0 before any show window opens. Xvfb offers one
// mode only; the desktop's entry among several is chosen in ModeDialogWindowTest and ModeList.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/private_display.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

// The program on an Xvfb of its own with one 1024x768 screen.
class MiniScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = MakeTempFolder("dialog");
        fs::copy_file(PARTYPLACE_BINARY, folder_ / "partyplace");
        fs::create_directory(folder_ / "data");  // empty: no content file, but a show to play
        display_ = std::make_unique<PrivateDisplay>(folder_, "1024x768x24");
        ASSERT_FALSE(display_->Name().empty()) << "Xvfb did not start: " << display_->Log();
    }

    void TearDown() override {
        display_.reset();
        fs::remove_all(folder_);
    }

    std::unique_ptr<ChildProcess> StartShow() {
        return std::make_unique<ChildProcess>(
            (folder_ / "partyplace").string(), std::vector<std::string>{},
            std::vector<std::string>{"SDL_AUDIODRIVER=disk",
                                     "SDL_DISKAUDIOFILE=" + (folder_ / "audio.raw").string()},
            folder_);
    }

    // The visible window of the process, waiting for it; empty after the deadline.
    static std::string WaitForWindowOf(pid_t pid, std::chrono::seconds deadline) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            const std::string id = CommandOutput("xdotool search --onlyvisible --pid " +
                                                 std::to_string(pid) + " 2>/dev/null | head -n 1");
            if (!id.empty()) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }

    static void Press(const std::string& window, const std::string& key) {
        CommandOutput("xdotool windowfocus --sync " + window + " key " + key);
    }

    fs::path folder_;

  private:
    std::unique_ptr<PrivateDisplay> display_;
};

TEST_F(MiniScreenTest, DialogSitsBelowTheCentreAndEscapeEndsTheProgramWithoutAShow) {
    auto show = StartShow();
    ASSERT_TRUE(show->Started());
    const std::string dialog = WaitForWindowOf(show->Pid(), std::chrono::seconds(30));
    ASSERT_FALSE(dialog.empty()) << show->Output();
    EXPECT_EQ(CommandOutput("xdotool getwindowgeometry " + dialog + " | tail -n 2"),
              "  Position: 312,304 (screen: 0)\n  Geometry: 400x240");

    Press(dialog, "Escape");
    bool showWindowSeen = false;
    for (int i = 0; i < 200 && show->Running(); ++i) {
        showWindowSeen |=
            !CommandOutput("xdotool search --all --pid " + std::to_string(show->Pid()) +
                           " --name '^OpenGL$' 2>/dev/null")
                 .empty();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(show->Wait(std::chrono::seconds(10)), 0) << show->Output();
    EXPECT_FALSE(showWindowSeen);
}

TEST_F(MiniScreenTest, EnterStartsTheShowInTheDesktopMode) {
    auto show = StartShow();
    ASSERT_TRUE(show->Started());
    const std::string dialog = WaitForWindowOf(show->Pid(), std::chrono::seconds(30));
    ASSERT_FALSE(dialog.empty()) << show->Output();
    Press(dialog, "Return");

    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(60), show->Pid());
    ASSERT_FALSE(window.empty()) << show->Output();
    EXPECT_TRUE(CommandOutput("xdotool search --onlyvisible --pid " + std::to_string(show->Pid()) +
                              " 2>/dev/null")
                    .find(dialog) == std::string::npos)
        << "the dialog is still on the screen";
    EXPECT_EQ(CommandOutput("xdotool getwindowgeometry " + window + " | grep Geometry"),
              "  Geometry: 1024x768");
    // A tap of Escape ends the show, also when it falls inside the loading time.
    CommandOutput("xdotool windowfocus --sync " + window + " key Escape");
    EXPECT_EQ(show->Wait(std::chrono::seconds(30)), 0) << show->Output();
}

// A quit signal while the dialog is up closes it as Cancel does: status 0, no content loaded (the
// forged data would take seconds and print load times with --stats). (A second one ends the
// program at once, as QuitSignalTest shows during loading.)
class DialogSignalTest : public MiniScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(DialogSignalTest, ClosesTheDialogAsCancel) {
    fs::remove(folder_ / "data");
    fs::create_directory_symlink(PARTYPLACE_DATA_DIR, folder_ / "data");
    auto show = std::make_unique<ChildProcess>(
        (folder_ / "partyplace").string(), std::vector<std::string>{"--stats"},
        std::vector<std::string>{"SDL_AUDIODRIVER=dummy"}, folder_);
    const std::string dialog = WaitForWindowOf(show->Pid(), std::chrono::seconds(30));
    ASSERT_FALSE(dialog.empty()) << show->Output();
    kill(show->Pid(), GetParam());
    EXPECT_EQ(show->Wait(std::chrono::seconds(10)), 0) << show->Output();
    EXPECT_EQ(show->Output().find("stats:"), std::string::npos)
        << "the show loaded after the signal\n"
        << show->Output();
}

INSTANTIATE_TEST_SUITE_P(Signals, DialogSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace

// Video starts on SDL's off-screen driver, but the dialog has no display to open on: the
// program says so in one line and ends with status 1 instead of waiting for a choice.
TEST(ModeDialogWithoutDisplayTest, NamesTheProblemAndEndsWithStatusOne) {
    const fs::path folder = MakeTempFolder("nodisplay");
    std::optional<std::string> oldDisplay;
    if (const char* old = std::getenv("DISPLAY")) oldDisplay = old;
    unsetenv("DISPLAY");
    ChildProcess show(PARTYPLACE_BINARY, {},
                      {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "WAYLAND_DISPLAY="},
                      folder);
    if (oldDisplay) setenv("DISPLAY", oldDisplay->c_str(), 1);
    ASSERT_TRUE(show.Started());
    EXPECT_EQ(show.Wait(std::chrono::seconds(20)), 1) << show.Output();
    EXPECT_NE(show.Output().find("partyplace: no display"), std::string::npos) << show.Output();
    fs::remove_all(folder);
}
