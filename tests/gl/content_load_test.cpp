// Loading the show's content from a base folder: the title rectangles follow the mode, the
// working directory ends in the base folder although the scene loader leaves it in the scenes
// folder, the hooks hear of every sequence frame and of the routes before the last pictures, and
// the clock starts at the end.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "assets/warning.h"
#include "demo/content.h"
#include "demo/demo_state.h"
#include "gl_fixture.h"
#include "platform/platform.h"
#include "support/scene_bytes.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

class ContentLoadTest : public GLTest {};

TEST_F(ContentLoadTest, EndsInTheBaseFolderWithScaledTitlesAndARunningClock) {
    const ScratchFolder folder;
    const fs::path base = folder.Root();
    fs::create_directories(base / "data/scenes");
    // One material, so the scene loader enters data/scenes for its texture.
    scene_bytes::SceneFile({scene_bytes::MeshNode(scene_bytes::Square(0))},
                           {scene_bytes::Material("wood.jpg")})
        .WriteTo((base / "data/scenes/partyplace.sgo").string());

    // A hand-stepped clock (1000 ticks a second) on which every warning of the load, each file
    // that is missing here, takes a second: a clock started before the load would count them.
    static std::uint64_t ticks = 0;
    ticks = 5'000'000;
    ResetDemoState();
    Demo.ShowClock = DemoClock([] { return ticks; }, 1000);
    int warnings = 0;
    const fs::path elsewhere = fs::current_path();
    Demo.BaseDirectory = base.string() + "/";
    Demo.DisplayMode = platform::VideoMode{800, 600, 32, 60};
    ComputeScreenScale();
    const WarningSink previous = SetWarningSink([&warnings](const Warning&) {
        ++warnings;
        ticks += 1000;
    });
    // The hooks as the loading screen sees them: the frames so far, and at the routes' hook
    // whether the first of the last pictures was already loaded.
    IntroScreenPicture.Release();
    int framesLoaded = 0;
    std::vector<int> framesAtRoutes;
    bool introAtRoutes = false;
    ContentLoadHooks hooks;
    hooks.sequenceFrameLoaded = [&] { ++framesLoaded; };
    hooks.scenesAndRoutesLoaded = [&] {
        framesAtRoutes.push_back(framesLoaded);
        introAtRoutes = IntroScreenPicture.name != 0;
    };
    LoadContent(hooks);
    SetWarningSink(previous);

    const int frames = SequenceFrameTotal();
    EXPECT_EQ(framesLoaded, frames);
    EXPECT_EQ(framesAtRoutes, std::vector<int>{frames})
        << "the routes' hook once, after the frames";
    EXPECT_FALSE(introAtRoutes) << "the last pictures were loaded before the routes' hook";
    EXPECT_NE(IntroScreenPicture.name, 0u);
    EXPECT_EQ(fs::path(platform::WorkingDirectory()), base);
    // 800x600 is 25/32 of 1024x768 both ways, and every coordinate is truncated.
    for (int i = 0; i < kTitleCount; ++i) {
        const TitleRect& authored = kAuthoredTitleRects[i];
        const TitleRect& title = Demo.TitleRects[i];
        EXPECT_EQ(title.x1, authored.x1 * 25 / 32) << i;
        EXPECT_EQ(title.y1, authored.y1 * 25 / 32) << i;
        EXPECT_EQ(title.x2, authored.x2 * 25 / 32) << i;
        EXPECT_EQ(title.y2, authored.y2 * 25 / 32) << i;
    }
    ASSERT_GT(warnings, 0);
    EXPECT_EQ(Demo.ShowClock.Now(), 0.0f) << "the clock started before the last file was loaded";
    ticks += 40;
    EXPECT_EQ(Demo.ShowClock.Now(), 40.0f) << "the clock does not run after loading";
    ticks += 25;
    EXPECT_EQ(Demo.ShowClock.Now(), 65.0f);
    fs::current_path(elsewhere);
    ResetDemoState();
}
