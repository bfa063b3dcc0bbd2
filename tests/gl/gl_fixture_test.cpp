// The test context draws into an off-screen target without alpha, as the show's window does.
#include "gl_fixture.h"

class GLFixtureTest : public GLTest {};

TEST_F(GLFixtureTest, ClearColourReadsBackAndDestinationAlphaIsOne) {
    glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(PixelAt(10, 10), (std::array<int, 3>{0, 0, 255}));

    // With no alpha channel, GL_DST_ALPHA blending adds the full source colour.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    EXPECT_EQ(PixelAt(10, 10), (std::array<int, 3>{255, 0, 255}));
}
