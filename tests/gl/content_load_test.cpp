// Loading the show's content from a base folder: the title rectangles follow the mode, the
// working directory ends in the base folder although the scene loader leaves it in the scenes
// folder, and the clock starts at the end.
#include <filesystem>

#include "assets/warning.h"
#include "demo/content.h"
#include "demo/demo_clock.h"
#include "gl_fixture.h"
#include "host/program_state.h"
#include "platform/platform.h"
#include "support/scene_bytes.h"

namespace fs = std::filesystem;

class ContentLoadTest : public GLTest {};

TEST_F(ContentLoadTest, EndsInTheBaseFolderWithScaledTitlesAndARunningClock) {
    const fs::path base = fs::temp_directory_path() / "partyplace-content-load";
    fs::remove_all(base);
    fs::create_directories(base / "data/scenes");
    // One material, so the scene loader enters data/scenes for its texture.
    scene_bytes::SceneFile({scene_bytes::MeshNode(scene_bytes::Square(0))},
                           {scene_bytes::Material("wood.jpg")})
        .WriteTo((base / "data/scenes/partyplace.sgo").string());

    const fs::path elsewhere = fs::current_path();
    BaseDirectory = base.string() + "/";
    DisplayMode = DisplayModeRecord{800, 600, 32, 60};
    ComputeScreenScale();
    const WarningSink previous = SetWarningSink([](const Warning&) {});
    LoadContent();
    SetWarningSink(previous);

    EXPECT_EQ(fs::path(platform::WorkingDirectory()), base);
    const TitleRect& title = TitleRects[0];
    EXPECT_EQ(title.x1, 217);
    EXPECT_EQ(title.y1, 182);
    EXPECT_EQ(title.x2, 582);
    EXPECT_EQ(title.y2, 417);
    const float first = ShowClock.Now();
    EXPECT_GE(first, 0.0f);
    EXPECT_LT(first, 10'000.0f);
    fs::current_path(elsewhere);
    fs::remove_all(base);
}
