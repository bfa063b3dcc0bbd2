// The show on a scaled Wayland output, natively (SDL_VIDEODRIVER=wayland): a 1920x1080 output at
// scale 2 must get a picture of 1920x1080 pixels, not one of 960x540 that the compositor doubles.
// A doubled picture has every aligned 2x2 block of pixels uniform; the show's own picture, at
// the output's pixels, has many that are not, as a still of it at that size has. The window's
// application id is the program's, whatever its file is called, as the desktop entry names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "assets/image_buffer.h"
#include "demo/demo_state.h"
#include "demo/timeline.h"
#include "process.h"
#include "support/scaled_sway.h"

namespace fs = std::filesystem;

namespace {

// Of the aligned 2x2 blocks inside the show's band, the share whose four pixels are not all the
// same colour.
double MixedBlockShare(const DecodedPicture& picture) {
    Demo.DisplayMode = platform::VideoMode{picture.width, picture.height, 0, 0};
    ComputeScreenScale();
    const BandViewport band = LetterboxBand();
    const int top = picture.height - band.y - band.height;
    const auto pixel = [&picture](int x, int y) {
        const std::uint8_t* p =
            picture.bytes.data() + (static_cast<std::size_t>(y) * picture.width + x) * 3;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    int blocks = 0;
    int mixed = 0;
    for (int y = (top + 1) / 2 * 2; y + 1 < top + band.height; y += 2) {
        for (int x = 0; x + 1 < picture.width; x += 2) {
            const int c = pixel(x, y);
            mixed += c != pixel(x + 1, y) || c != pixel(x, y + 1) || c != pixel(x + 1, y + 1);
            ++blocks;
        }
    }
    return blocks > 0 ? static_cast<double>(mixed) / blocks : 0.0;
}

// The application ids of sway's windows, as its tree lists them, one a line.
std::string AppIds(const ScaledSway& sway, const fs::path& folder) {
    ChildProcess tree("/usr/bin/setpriv",
                      sway.AsUser({"/usr/bin/swaymsg", "-s", sway.IpcSocket(), "-t", "get_tree"}),
                      sway.Environment(), folder);
    if (tree.Wait(std::chrono::seconds(20)) != 0) return "swaymsg failed: " + tree.Output();
    std::string ids;
    const std::string output = tree.Output();
    const std::regex appId(R"re("app_id":\s*"([^"]*)")re");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), appId);
         it != std::sregex_iterator(); ++it) {
        ids += (*it)[1].str() + "\n";
    }
    return ids;
}

}  // namespace

TEST(HiDpiTest, ScaledWaylandOutputGetsThePictureAtItsRealPixels) {
    if (!fs::exists("/usr/bin/sway") || !fs::exists("/usr/bin/grim")) {
        GTEST_SKIP()
            << "sway or grim is not installed (scripts/install-deps --tests installs them)";
    }
    const fs::path folder = MakeTempFolder("hidpi");
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    // Under another file name: the application id is the program's, not its file's.
    fs::copy_file(PARTYPLACE_BINARY, folder / "show");
    fs::create_directory_symlink(PARTYPLACE_DATA_DIR, folder / "data");
    const ScaledSway sway(folder);
    if (sway.Socket().empty()) GTEST_SKIP() << "sway could not start here:\n" << sway.Log();

    // A still of the hall at the output's pixels gives the measure a picture of that size has.
    ChildProcess still(PARTYPLACE_BINARY,
                       {"--shot", "3500", "--size", "1920x1080", "--out", folder.string()},
                       {"DISPLAY=", "WAYLAND_DISPLAY="}, folder);
    ASSERT_EQ(still.Wait(std::chrono::seconds(120)), 0) << still.Output();
    const std::optional<DecodedPicture> reference =
        DecodePicture((folder / "shot_3500.png").c_str());
    ASSERT_TRUE(reference);
    const double stillShare = MixedBlockShare(*reference);
    ASSERT_GT(stillShare, 0.2);

    std::vector<std::string> environment = sway.Environment();
    environment.push_back("SDL_VIDEODRIVER=wayland");
    environment.push_back("SDL_AUDIODRIVER=dummy");
    ChildProcess show("/usr/bin/setpriv",
                      sway.AsUser({(folder / "show").string(), "--mode", "1920x1080"}), environment,
                      folder);
    // Screenshots until one shows the hall with a share of the same order as the still's (the
    // loading screen and the opening picture are smooth, so the first seconds have less).
    const fs::path shot = folder / "screen.png";
    std::optional<DecodedPicture> screen;
    double share = 0.0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (share <= stillShare / 4 && std::chrono::steady_clock::now() < end && show.Running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ChildProcess grim("/usr/bin/setpriv", sway.AsUser({"/usr/bin/grim", shot.string()}),
                          sway.Environment(), folder);
        if (grim.Wait(std::chrono::seconds(20)) != 0) continue;
        screen = DecodePicture(shot.c_str());
        if (screen) share = MixedBlockShare(*screen);
    }
    const std::string appIds = show.Running() ? AppIds(sway, folder) : "";
    const std::string output = show.Output();
    kill(show.Pid(), SIGTERM);
    EXPECT_EQ(show.Wait(std::chrono::seconds(30)), 0) << output;
    ASSERT_TRUE(screen) << "no screenshot of the output\n" << output << sway.Log();
    ASSERT_EQ(screen->width, 1920);
    ASSERT_EQ(screen->height, 1080);
    // A picture drawn at 960x540 and doubled has no mixed block at all.
    EXPECT_GT(share, stillShare / 4) << "of the band's 2x2 blocks, this share is not uniform on "
                                        "the screen; the still at 1920x1080 has "
                                     << stillShare << "\n"
                                     << output;
    EXPECT_EQ(appIds, "partyplace\n") << "the application ids of sway's windows";
    fs::remove_all(folder);
}
