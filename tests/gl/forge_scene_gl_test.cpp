// The forged party place drawn through the forged camera routes with the show's loaders: every
// scene loads its textures without a warning, and in the routes that show pictures on the big
// screen nothing of the hall stands between the camera and the screen.
#include <GL/glu.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "anim/camera_route.h"
#include "demo/show_timeline.h"
#include "gl_fixture.h"
#include "scene/scene.h"
#include "scenes/hall_layout.h"
#include "support/warning_catcher.h"
#include "support/working_folder.h"

namespace {

namespace L = forge::scenery::layout;

class ForgeSceneGLTest : public GLTest {
  protected:
    int TargetWidth() const override { return 512; }
    int TargetHeight() const override { return 334; }  // the show's 1024 × 668 band, halved

    // The data folder the build forged; a build without it (PARTYPLACE_FORGE_DATA off) gets a
    // forge run of the scenes and routes in the test's own folder.
    void SetUp() override {
        GLTest::SetUp();
        base_ = std::filesystem::path(PARTYPLACE_DATA_DIR).parent_path();
        if (std::filesystem::exists(base_ / "data/.forged")) return;
        base_ = folder_.path();
        const std::string command = std::string(PARTYPLACE_FORGE) + " --out " +
                                    (base_ / "data").string() +
                                    " --only scenes,cameras > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    void LoadScene(Scene& scene, const char* file) {
        std::filesystem::current_path(base_);
        scene.Load((std::string("data/scenes/") + file).c_str());
        std::filesystem::current_path(folder_.path());
    }

    WorkingFolder folder_;
    std::filesystem::path base_;  // holds data/
};

TEST_F(ForgeSceneGLTest, EveryTextureLoads) {
    for (const char* file : SceneFileNames) {
        SCOPED_TRACE(file);
        WarningCatcher warnings;
        Scene scene;
        LoadScene(scene, file);
        EXPECT_TRUE(warnings.warnings.empty());
        ASSERT_FALSE(scene.materials.empty());
        for (const Material& m : scene.materials) {
            ASSERT_NE(m.texture, nullptr) << m.textureName;
            EXPECT_NE(m.texture->name, 0u);
            EXPECT_GE(m.texture->width, 64) << m.textureName;
        }
    }
}

TEST_F(ForgeSceneGLTest, ScreenRoutesSeeTheWholeScreen) {
    Scene hall;
    LoadScene(hall, SceneFileNames[kPartyPlace]);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The hall routines without a scene of their own show a picture on the big screen for as
    // long as they run.
    struct Route {
        const char* folder;
        int routine;
        float LengthMs() const {
            return static_cast<float>(SceneStartTimes[routine + 1] - SceneStartTimes[routine]);
        }
    };
    std::vector<Route> routes;
    for (int i = 0; i < kSceneRoutineCount; ++i) {
        const RoutineRow& row = ShowRoutines[i];
        if (row.cameraRoute != kNone && row.ownScene == kNone) {
            routes.push_back({CameraRouteNames[row.cameraRoute], i});
        }
    }
    ASSERT_FALSE(routes.empty());
    for (const Route& r : routes) {
        CameraSet cameras;
        std::filesystem::current_path(base_ / "data" / "cam_routes" / r.folder);
        cameras.Load("cameras_time.cfg");
        std::filesystem::current_path(folder_.path());
        for (float t = 250.0f; t < r.LengthMs(); t += 1000.0f) {
            SCOPED_TRACE(std::string(r.folder) + " at " + std::to_string(t));
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            gluPerspective(45.0, 1024.0 / 668.0, 0.01, 100.0);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glScalef(0.01f, 0.01f, 0.01f);
            cameras.Place(t);
            hall.Draw(t);
            // The big screen as the show draws it, in plain white.
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_LIGHTING);
            glColor3f(1, 1, 1);
            glBegin(GL_QUADS);
            glVertex3f(L::kScreenLeft, L::kScreenTop, L::kScreenZ);
            glVertex3f(L::kScreenRight, L::kScreenTop, L::kScreenZ);
            glVertex3f(L::kScreenRight, L::kScreenBottom, L::kScreenZ);
            glVertex3f(L::kScreenLeft, L::kScreenBottom, L::kScreenZ);
            glEnd();

            GLdouble model[16], projection[16];
            GLint viewport[4];
            glGetDoublev(GL_MODELVIEW_MATRIX, model);
            glGetDoublev(GL_PROJECTION_MATRIX, projection);
            glGetIntegerv(GL_VIEWPORT, viewport);
            // A grid of points just inside the screen's edges must all show the screen.
            for (int i = 0; i <= 6; ++i) {
                for (int j = 0; j <= 6; ++j) {
                    const double x = L::kScreenLeft +
                                     (L::kScreenRight - L::kScreenLeft) * (0.03 + 0.94 * i / 6.0);
                    const double y = L::kScreenBottom +
                                     (L::kScreenTop - L::kScreenBottom) * (0.03 + 0.94 * j / 6.0);
                    GLdouble wx, wy, wz;
                    gluProject(x, y, L::kScreenZ, model, projection, viewport, &wx, &wy, &wz);
                    ASSERT_TRUE(wx >= 0 && wx < TargetWidth() && wy >= 0 && wy < TargetHeight())
                        << "screen point " << i << "," << j << " out of the picture";
                    EXPECT_EQ(PixelAt(static_cast<int>(wx), static_cast<int>(wy)),
                              (std::array<int, 3>{255, 255, 255}))
                        << "screen point " << i << "," << j << " hidden";
                }
            }
            glEnable(GL_LIGHTING);
        }
    }
}

}  // namespace
