// The letterboxed band and its projections, read back from GL and from the pixels they draw, and
// the whole-window viewport a size event of the window sets.
#include <GL/glu.h>

#include <cmath>

#include "demo/demo_state.h"
#include "demo/timeline.h"
#include "gl_fixture.h"
#include "host/fullscreen_window.h"

namespace {

using Rgb = std::array<int, 3>;
const Rgb kBlack{0, 0, 0};
const Rgb kWhite{255, 255, 255};

// Big enough for every mode below.
class ViewportTest : public GLTest {
  protected:
    int TargetWidth() const override { return 1280; }
    int TargetHeight() const override { return 1024; }

    // A plain white rectangle of the current projection's coordinates.
    static void WhiteRect(float x1, float y1, float x2, float y2, float z) {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        glVertex3f(x1, y1, z);
        glVertex3f(x2, y1, z);
        glVertex3f(x2, y2, z);
        glVertex3f(x1, y2, z);
        glEnd();
    }

    // How many white pixels run through (x, y) along the row and along the column.
    std::pair<int, int> WhiteRun(int x, int y) const {
        const std::vector<std::uint8_t> rgb = ReadAll();  // top row first
        const auto white = [&](int px, int py) {
            const std::size_t i =
                (static_cast<std::size_t>(TargetHeight() - 1 - py) * TargetWidth() + px) * 3;
            return rgb[i] == 255 && rgb[i + 1] == 255 && rgb[i + 2] == 255;
        };
        int across = 0, down = 0;
        for (int i = 0; i < TargetWidth(); ++i) across += white(i, y);
        for (int i = 0; i < TargetHeight(); ++i) down += white(x, i);
        return {across, down};
    }
};

TEST_F(ViewportTest, BandAndProjectionsFollowTheMode) {
    struct Case {
        int width, height;
        GLint viewport[4];  // GL window coordinates, y from the bottom
        double aspect;
        int squarePixels;  // a square of half the view's height, as drawn
    } cases[] = {
        {1024, 768, {0, 50, 1024, 668}, 1024.0 / 668.0, 334},
        {800, 600, {0, 39, 800, 521}, 800.0 / 521.875, 261},
        {1280, 1024, {0, 66, 1280, 890}, 1280.0 / 890.6667, 445},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Demo.DisplayMode = platform::VideoMode{c.width, c.height, 32, 60};
        ComputeScreenScale();
        const int bottom = c.viewport[1];
        const int top = c.viewport[1] + c.viewport[3] - 1;  // the band's last row
        const int middleX = c.width / 2;
        const int middleY = (bottom + top) / 2;

        SetViewport3D();
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(viewport[i], c.viewport[i]) << i;
        GLdouble projection[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        // gluPerspective puts f / aspect at [0] and f at [5], f = cot(fov / 2).
        const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
        EXPECT_NEAR(projection[5], f, 1e-5);
        EXPECT_NEAR(projection[0], f / c.aspect, 1e-5);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        // A square one view-height tall at distance 1 fills half the band's height, and is as
        // wide as it is tall on the screen.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const float half = static_cast<float>(std::tan(22.5 * M_PI / 180.0) / 2.0);
        WhiteRect(-half, -half, half, half, -1.0f);
        const auto [across, down] = WhiteRun(middleX, middleY);
        EXPECT_NEAR(down, c.squarePixels, 1) << "square's height";
        EXPECT_NEAR(across, c.squarePixels, 1) << "square's width";

        SetViewport2D();
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(viewport[i], c.viewport[i]) << i;
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        // Orthographic over (0, 0)-(W, H) with y down: x scale 2/W, y scale -2/H.
        EXPECT_NEAR(projection[0], 2.0 / c.width, 1e-9);
        EXPECT_NEAR(projection[5], -2.0 / c.height, 1e-9);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        GLdouble modelview[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        EXPECT_EQ(modelview[0], 1.0);
        EXPECT_EQ(modelview[12], 0.0);
        // The whole screen in 2D fills the band and nothing else; its top quarter is the band's.
        glClear(GL_COLOR_BUFFER_BIT);
        WhiteRect(0, 0, static_cast<float>(c.width), static_cast<float>(c.height), 0);
        EXPECT_EQ(PixelAt(middleX, bottom - 1), kBlack) << "bottom bar";
        EXPECT_EQ(PixelAt(middleX, bottom), kWhite);
        EXPECT_EQ(PixelAt(middleX, top), kWhite);
        EXPECT_EQ(PixelAt(middleX, top + 1), kBlack) << "top bar";
        EXPECT_EQ(PixelAt(c.width - 1, middleY), kWhite);
        if (c.width < TargetWidth()) EXPECT_EQ(PixelAt(c.width, middleY), kBlack);
        glClear(GL_COLOR_BUFFER_BIT);
        WhiteRect(0, 0, static_cast<float>(c.width), c.height / 4.0f, 0);
        EXPECT_EQ(PixelAt(middleX, top - 2), kWhite) << "y runs down the screen";
        EXPECT_EQ(PixelAt(middleX, bottom + 2), kBlack) << "y runs down the screen";
    }
}

// A size event of the window: the viewport covers the whole window, the perspective has the
// window's aspect (1 for a minimised window's zero height), the modelview is reset and the
// window is cleared.
TEST_F(ViewportTest, SizeEventSetsTheWholeWindowViewportWithItsAspectAndClears) {
    struct Case {
        int width, height;
        double aspect;
    } cases[] = {{1024, 768, 1024.0 / 768.0}, {300, 500, 0.6}, {640, 0, 1.0}};
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        glViewport(0, 0, TargetWidth(), TargetHeight());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        WhiteRect(-1, -1, 1, 1, 0);
        glTranslatef(3, 4, 5);
        glClearColor(0, 0, 1, 0);

        platform::Event size{platform::EventKind::Resized};
        size.width = c.width;
        size.height = c.height;
        MainWindowProc(size);

        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);
        GLdouble projection[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        EXPECT_NEAR(projection[5], f, 1e-5);
        EXPECT_NEAR(projection[0], f / c.aspect, 1e-5);
        GLdouble modelview[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        EXPECT_EQ(modelview[12], 0.0);
        EXPECT_EQ(PixelAt(10, 10), (Rgb{0, 0, 255})) << "not cleared";
        glClearColor(0, 0, 0, 0);
    }
}

}  // namespace
