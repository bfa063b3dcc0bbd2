// The display-mode chooser on a real X display (Xvfb): a helper thread finds the dialog with
// xdotool, reads its place and size, and presses keys while the dialog's own loop runs here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/mode_dialog.h"
#include "host/program_state.h"
#include "platform/platform.h"

namespace {

struct CommandResult {
    int status = -1;
    std::string output;
};

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr) result.output += chunk.data();
    result.status = pclose(pipe);
    return result;
}

struct Geometry {
    int x = -1, y = -1, width = -1, height = -1;
};

// The driver runs on its own thread while the dialog's loop holds the test's thread. A step that
// cannot be done would leave the dialog open for good, so it ends the test program loudly.
class DialogDriver {
  public:
    explicit DialogDriver(std::function<void(DialogDriver&)> steps)
        : thread_([this, steps] { steps(*this); }) {}
    ~DialogDriver() { thread_.join(); }

    // The id of this process's visible dialog window, waiting for it to appear.
    std::string WaitForDialog() {
        const CommandResult found = RunCommand(
            "timeout 20 xdotool search --sync --onlyvisible --pid " + std::to_string(getpid()));
        std::istringstream lines(found.output);
        std::string id;
        lines >> id;
        if (found.status != 0 || id.empty()) Abort("the dialog window never appeared");
        return id;
    }

    Geometry ReadGeometry(const std::string& window) {
        const CommandResult shown = RunCommand("xdotool getwindowgeometry " + window);
        Geometry geometry;
        const std::size_t position = shown.output.find("Position: ");
        const std::size_t size = shown.output.find("Geometry: ");
        if (position == std::string::npos || size == std::string::npos ||
            std::sscanf(shown.output.c_str() + position, "Position: %d,%d", &geometry.x,
                        &geometry.y) != 2 ||
            std::sscanf(shown.output.c_str() + size, "Geometry: %dx%d", &geometry.width,
                        &geometry.height) != 2) {
            Abort("could not read the dialog's geometry: " + shown.output);
        }
        return geometry;
    }

    void PressKey(const std::string& window, const std::string& key) {
        if (RunCommand("timeout 10 xdotool windowfocus --sync " + window).status != 0 ||
            RunCommand("xdotool key " + key).status != 0) {
            Abort("could not press " + key);
        }
    }

    bool IsVisible(const std::string& window) {
        return RunCommand("xdotool search --onlyvisible --pid " + std::to_string(getpid()))
                   .output.find(window) != std::string::npos;
    }

  private:
    [[noreturn]] static void Abort(const std::string& why) {
        std::cerr << "mode dialog driver: " << why << std::endl;
        std::abort();
    }

    std::thread thread_;
};

bool AnyDialogVisible() {
    return !RunCommand("xdotool search --onlyvisible --pid " + std::to_string(getpid()))
                .output.empty();
}

DialogOrigin OriginForThisScreen() {
    int width = 0;
    int height = 0;
    const CommandResult screen = RunCommand("xdotool getdisplaygeometry");
    EXPECT_EQ(std::sscanf(screen.output.c_str(), "%d %d", &width, &height), 2) << screen.output;
    return ModeDialogOrigin(width, height);
}

const std::vector<std::string> kEntries = {"1024x768x32bpp 60Hz", "1280x1024x32bpp 60Hz",
                                           "640x480x32bpp 60Hz", "800x600x32bpp 60Hz"};

platform::Bitmap GreyPicture(int width = 400, int height = 200, std::size_t bytes = 400 * 200 * 3) {
    platform::Bitmap picture;
    picture.width = width;
    picture.height = height;
    picture.bgrBottomUp.assign(bytes, 128);
    return picture;
}

class ModeDialogWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(platform::CanShowDialog()) << "needs an X display"; }
};

TEST_F(ModeDialogWindowTest, EnterTakesThePreselectedEntryAndTheDialogIsGoneAfterwards) {
    const DialogOrigin origin = OriginForThisScreen();
    Geometry geometry;
    std::optional<int> chosen;
    {
        DialogDriver driver([&](DialogDriver& d) {
            const std::string window = d.WaitForDialog();
            geometry = d.ReadGeometry(window);
            d.PressKey(window, "Return");
        });
        chosen = platform::RunModeDialog(GreyPicture(), kEntries, 2, origin.x, origin.y);
    }
    EXPECT_EQ(chosen, std::optional<int>(2));
    EXPECT_EQ(geometry.x, origin.x);
    EXPECT_EQ(geometry.y, origin.y);
    EXPECT_EQ(geometry.width, 400);
    EXPECT_EQ(geometry.height, 240);
    EXPECT_FALSE(AnyDialogVisible());
}

// Focus starts on the list; Tab moves it to Cancel, then to OK.
TEST_F(ModeDialogWindowTest, KeysChooseOrCancel) {
    const struct {
        const char* keys;
        int preselected;
        std::optional<int> expected;
        platform::Bitmap picture;
    } cases[] = {
        {"Escape", 1, std::nullopt, GreyPicture()},
        {"Down Return", 1, 2, GreyPicture()},  // the arrow moves the selection in the closed list
        {"Tab Return", 1, std::nullopt, GreyPicture()},  // Enter on Cancel is Cancel
        {"Tab Tab Return", 1, 1, GreyPicture()},         // Enter on OK is OK
        // A picture of another size is scaled; one with too few bytes is left out.
        {"Return", 3, 3, GreyPicture(64, 32, 64 * 32 * 3)},
        {"Return", 0, 0, GreyPicture(400, 200, 100)},
    };
    for (const auto& c : cases) {
        std::optional<int> chosen = 99;
        {
            DialogDriver driver([&](DialogDriver& d) { d.PressKey(d.WaitForDialog(), c.keys); });
            chosen = platform::RunModeDialog(c.picture, kEntries, c.preselected, 10, 10);
        }
        EXPECT_EQ(chosen, c.expected) << c.keys;
        EXPECT_FALSE(AnyDialogVisible()) << c.keys;
    }
}

TEST_F(ModeDialogWindowTest, EnterWithoutASelectionKeepsTheDialogOpen) {
    bool openAfterEnter = false;
    std::optional<int> chosen = 99;
    {
        DialogDriver driver([&](DialogDriver& d) {
            const std::string window = d.WaitForDialog();
            d.PressKey(window, "Return");
            // Give the dialog time to act on Enter before looking; then leave with Escape.
            RunCommand("sleep 1");
            openAfterEnter = d.IsVisible(window);
            d.PressKey(window, "Escape");
        });
        // An empty picture leaves the picture area blank; the dialog works all the same.
        chosen = platform::RunModeDialog(platform::Bitmap{}, kEntries, -1, 10, 10);
    }
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(chosen, std::nullopt);
}

// The whole flow (video stays started for the other GL tests of this program): SDL's modes of the
// Xvfb screen, the desktop's mode preselected, the dialog placed from the desktop's size, and OK
// filling DisplayMode.
TEST_F(ModeDialogWindowTest, RunDisplayModeDialogFillsDisplayModeWithTheDesktopModeOnEnter) {
    ASSERT_TRUE(platform::InitVideo());
    const std::optional<platform::VideoMode> desktop = platform::DesktopDisplayMode();
    ASSERT_TRUE(desktop.has_value());
    const DialogOrigin origin = ModeDialogOrigin(desktop->width, desktop->height);

    DisplayMode = DisplayModeRecord{};
    Geometry geometry;
    int result = -1;
    {
        DialogDriver driver([&](DialogDriver& d) {
            const std::string window = d.WaitForDialog();
            geometry = d.ReadGeometry(window);
            d.PressKey(window, "KP_Enter");
        });
        result = RunDisplayModeDialog();
    }

    EXPECT_EQ(result, 1);
    EXPECT_EQ(DisplayMode.width, desktop->width);
    EXPECT_EQ(DisplayMode.height, desktop->height);
    EXPECT_EQ(DisplayMode.bitsPerPixel, desktop->bitsPerPixel);
    EXPECT_EQ(DisplayMode.refreshRate, desktop->refreshRate);
    EXPECT_EQ(geometry.x, origin.x);
    EXPECT_EQ(geometry.y, origin.y);
}

TEST_F(ModeDialogWindowTest, RunDisplayModeDialogLeavesDisplayModeAloneOnEscape) {
    ASSERT_TRUE(platform::InitVideo());
    DisplayMode = DisplayModeRecord{};
    int result = -1;
    {
        DialogDriver driver([](DialogDriver& d) { d.PressKey(d.WaitForDialog(), "Escape"); });
        result = RunDisplayModeDialog();
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(DisplayMode.width, 0);
    EXPECT_EQ(DisplayMode.refreshRate, 0);
}

}  // namespace
