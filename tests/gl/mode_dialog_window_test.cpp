// The display-mode chooser on a real X display (Xvfb): a helper thread finds the dialog with
// xdotool, reads its place and size, grabs what it shows, and presses keys while the dialog's
// own loop runs here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_state.h"
#include "e2e/x11_grab.h"
#include "host/mode_dialog.h"
#include "platform/platform.h"
#include "support/working_folder.h"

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

using Rgb = std::array<int, 3>;

Rgb PixelOf(const WindowPicture& picture, int x, int y) {
    const std::uint8_t* p = picture.At(x, y);
    return {p[0], p[1], p[2]};
}

// The pixels of a rectangle of the picture, row by row.
std::vector<std::uint8_t> Region(const WindowPicture& picture, int x, int y, int width,
                                 int height) {
    std::vector<std::uint8_t> pixels;
    for (int row = y; row < y + height && row < picture.height; ++row) {
        pixels.insert(pixels.end(), picture.At(x, row), picture.At(x, row) + width * 3);
    }
    return pixels;
}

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

    // The dialog's pixels once it is drawn: its one-pixel black frame is complete and two grabs
    // a moment apart agree (before its first paint the window shows what lay beneath it).
    WindowPicture GrabDrawn(const std::string& window) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        WindowPicture last;
        while (std::chrono::steady_clock::now() < end) {
            WindowPicture grab = GrabWindow(window);
            if (FrameIsDrawn(grab) && grab.rgb == last.rgb) return grab;
            last = std::move(grab);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        Abort("the dialog was never drawn completely");
    }

    bool IsVisible(const std::string& window) {
        return RunCommand("xdotool search --onlyvisible --pid " + std::to_string(getpid()))
                   .output.find(window) != std::string::npos;
    }

  private:
    static bool FrameIsDrawn(const WindowPicture& grab) {
        if (grab.width < 2 || grab.height < 2) return false;
        const Rgb black{0, 0, 0};
        for (int x = 0; x < grab.width; ++x) {
            if (PixelOf(grab, x, 0) != black || PixelOf(grab, x, grab.height - 1) != black) {
                return false;
            }
        }
        for (int y = 0; y < grab.height; ++y) {
            if (PixelOf(grab, 0, y) != black || PixelOf(grab, grab.width - 1, y) != black) {
                return false;
            }
        }
        return true;
    }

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

// Top-left red, top-right green, bottom-left blue, bottom-right yellow.
const Rgb kQuadrants[2][2] = {{{220, 30, 30}, {30, 200, 40}}, {{40, 40, 210}, {230, 220, 30}}};

// A picture of the four quadrants as the loader hands it over: bottom row first, blue, green,
// red.
platform::Bitmap QuadrantPicture(int width, int height) {
    platform::Bitmap picture;
    picture.width = width;
    picture.height = height;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Rgb& c = kQuadrants[y < height / 2 ? 0 : 1][x < width / 2 ? 0 : 1];
            for (int channel : {2, 1, 0}) {
                picture.bgrBottomUp.push_back(static_cast<std::uint8_t>(c[channel]));
            }
        }
    }
    return picture;
}

bool Near(const Rgb& a, const Rgb& b, int tolerance = 3) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    }
    return true;
}

std::string Describe(const Rgb& c) {
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) +
           ")";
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

// The picture fills the area above the row of controls, inside the one-pixel frame, upright and
// in its own colours; a picture of another size is scaled to fill it, one with too few bytes
// for its size is left out.
TEST_F(ModeDialogWindowTest, PictureIsShownUprightInItsColoursScaledOrLeftOut) {
    platform::Bitmap short400 = QuadrantPicture(400, 200);
    short400.bgrBottomUp.pop_back();
    const struct {
        const char* name;
        platform::Bitmap picture;
        bool shown;
    } cases[] = {
        {"400x200", QuadrantPicture(400, 200), true},
        {"64x32, scaled", QuadrantPicture(64, 32), true},
        {"one byte short", short400, false},
        {"empty", platform::Bitmap{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowPicture grab;
        {
            DialogDriver driver([&](DialogDriver& d) {
                const std::string window = d.WaitForDialog();
                grab = d.GrabDrawn(window);
                d.PressKey(window, "Escape");
            });
            platform::RunModeDialog(c.picture, kEntries, 0, 10, 10);
        }
        ASSERT_EQ(grab.width, 400);
        ASSERT_EQ(grab.height, 240);
        // The middle of each quadrant, and two points near the picture's far corners.
        for (int qy = 0; qy < 2; ++qy) {
            for (int qx = 0; qx < 2; ++qx) {
                for (const auto [x, y] : {std::pair{100 + 200 * qx, 50 + 100 * qy},
                                          std::pair{4 + 391 * qx, 4 + 191 * qy}}) {
                    const Rgb seen = PixelOf(grab, 1 + x, 1 + y);
                    EXPECT_EQ(Near(seen, kQuadrants[qy][qx]), c.shown)
                        << "picture point " << x << "," << y << " shows " << Describe(seen);
                }
            }
        }
        if (!c.shown) {
            EXPECT_EQ(PixelOf(grab, 101, 51), PixelOf(grab, 301, 151))
                << "the picture area is not plain";
        }
    }
}

// The desktop's mode is the entry the list shows selected and the one Enter takes, wherever the
// sort puts it among the display's modes: the dialog the flow opens looks exactly like a
// dialog opened on that entry, and not like one opened on the first.
TEST_F(ModeDialogWindowTest, DesktopEntryIsShownSelectedAndTakenWhereverTheSortPutsIt) {
    using platform::VideoMode;
    WorkingFolder folder;  // no dialog picture here: every dialog below has an empty one
    const std::vector<VideoMode> modes = {
        {800, 600, 32, 60}, {1024, 768, 32, 60}, {1024, 600, 32, 60}, {640, 480, 32, 60}};
    const std::vector<std::string> sorted = {"1024x600x32bpp 60Hz", "1024x768x32bpp 60Hz",
                                             "640x480x32bpp 60Hz", "800x600x32bpp 60Hz"};
    const struct {
        VideoMode desktop;
        int entry;
    } cases[] = {{{1024, 768, 32, 60}, 1}, {{800, 600, 32, 60}, 3}};

    // The row of controls left of the buttons: the closed list showing its selected entry.
    const auto listArea = [](const WindowPicture& grab) { return Region(grab, 1, 201, 205, 38); };
    // Opens a dialog, grabs it once drawn and presses the keys; a dialog the keys leave open is
    // closed with Escape and fails the test.
    const auto grabDialog = [&](const std::function<void()>& open, const std::string& keys) {
        WindowPicture grab;
        bool leftOpen = false;
        {
            DialogDriver driver([&](DialogDriver& d) {
                const std::string window = d.WaitForDialog();
                grab = d.GrabDrawn(window);
                d.PressKey(window, keys);
                for (int i = 0; i < 100 && d.IsVisible(window); ++i) RunCommand("sleep 0.1");
                leftOpen = d.IsVisible(window);
                if (leftOpen) d.PressKey(window, "Escape");
            });
            open();
        }
        EXPECT_FALSE(leftOpen) << keys << " left the dialog open";
        return grab;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FormatModeEntry(c.desktop));
        const DialogOrigin origin = ModeDialogOrigin(c.desktop.width, c.desktop.height);
        ResetDemoState();
        int result = -1;
        const WindowPicture flow =
            grabDialog([&] { result = RunDisplayModeDialog(modes, c.desktop); }, "Return");
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Demo.DisplayMode.width, c.desktop.width);
        EXPECT_EQ(Demo.DisplayMode.height, c.desktop.height);
        EXPECT_EQ(Demo.DisplayMode.bitsPerPixel, c.desktop.bitsPerPixel);
        EXPECT_EQ(Demo.DisplayMode.refreshRate, c.desktop.refreshRate);

        const auto reference = [&](int entry) {
            return grabDialog(
                [&] {
                    platform::RunModeDialog(platform::Bitmap{}, sorted, entry, origin.x, origin.y);
                },
                "Escape");
        };
        const WindowPicture onDesktop = reference(c.entry);
        const WindowPicture onFirst = reference(0);
        ASSERT_NE(listArea(onDesktop), listArea(onFirst)) << "the list area shows no entry";
        EXPECT_TRUE(listArea(flow) == listArea(onDesktop))
            << "the list does not show the desktop's entry as selected";
    }
}

// The whole flow (video stays started for the other GL tests of this program): SDL's modes of the
// Xvfb screen, the desktop's mode preselected, the dialog placed from the desktop's size, and OK
// filling DisplayMode.
TEST_F(ModeDialogWindowTest, RunDisplayModeDialogFillsDisplayModeWithTheDesktopModeOnEnter) {
    ASSERT_TRUE(platform::InitVideo());
    const std::optional<platform::VideoMode> desktop = platform::DesktopDisplayMode();
    ASSERT_TRUE(desktop.has_value());
    const DialogOrigin origin = ModeDialogOrigin(desktop->width, desktop->height);

    ResetDemoState();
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
    EXPECT_EQ(Demo.DisplayMode.width, desktop->width);
    EXPECT_EQ(Demo.DisplayMode.height, desktop->height);
    EXPECT_EQ(Demo.DisplayMode.bitsPerPixel, desktop->bitsPerPixel);
    EXPECT_EQ(Demo.DisplayMode.refreshRate, desktop->refreshRate);
    EXPECT_EQ(geometry.x, origin.x);
    EXPECT_EQ(geometry.y, origin.y);
}

TEST_F(ModeDialogWindowTest, RunDisplayModeDialogLeavesDisplayModeAloneOnEscape) {
    ASSERT_TRUE(platform::InitVideo());
    ResetDemoState();
    int result = -1;
    {
        DialogDriver driver([](DialogDriver& d) { d.PressKey(d.WaitForDialog(), "Escape"); });
        result = RunDisplayModeDialog();
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Demo.DisplayMode.width, 0);
    EXPECT_EQ(Demo.DisplayMode.refreshRate, 0);
}

}  // namespace
