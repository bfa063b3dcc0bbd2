// The letterboxed band and its projections, read back from GL.
#include <GL/glu.h>

#include <cmath>

#include "demo/timeline.h"
#include "gl_fixture.h"
#include "host/program_state.h"

class ViewportTest : public GLTest {};

TEST_F(ViewportTest, BandAndProjectionsFollowTheMode) {
    struct Case {
        int width, height;
        GLint viewport[4];
        double aspect;
    } cases[] = {
        {1024, 768, {0, 50, 1024, 668}, 1024.0 / 668.0},
        {800, 600, {0, 39, 800, 521}, 800.0 / 521.875},
        {1280, 1024, {0, 66, 1280, 890}, 1280.0 / (1024.0 - 100.0 * double(4.0f / 3.0f))},
    };
    for (const Case& c : cases) {
        DisplayMode = DisplayModeRecord{c.width, c.height, 32, 60};
        ComputeScreenScale();

        SetViewport3D();
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(viewport[i], c.viewport[i]) << c.width << " " << i;
        GLdouble projection[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        // gluPerspective puts f / aspect at [0] and f at [5], f = cot(fov / 2).
        const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
        EXPECT_NEAR(projection[5], f, 1e-5) << c.width;
        EXPECT_NEAR(projection[0], f / c.aspect, 1e-5) << c.width;
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

        SetViewport2D();
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(viewport[i], c.viewport[i]) << c.width << " " << i;
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        // Orthographic over (0, 0)-(W, H) with y down: x scale 2/W, y scale -2/H.
        EXPECT_NEAR(projection[0], 2.0 / c.width, 1e-9);
        EXPECT_NEAR(projection[5], -2.0 / c.height, 1e-9);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        GLdouble modelview[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        EXPECT_EQ(modelview[0], 1.0);
        EXPECT_EQ(modelview[12], 0.0);
    }
}
