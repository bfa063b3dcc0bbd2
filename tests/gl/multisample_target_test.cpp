// The multisampled off-screen target (--msaa) read back: a triangle's slanted edge gets the
// partial coverage of its samples, everything off the edge the same pixels as a plain target,
// and both read paths (at once, and through pixel buffers) give the resolved picture.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gl_fixture.h"
#include "platform/platform.h"

namespace {

constexpr int kSide = 32;

// A white triangle over black with one slanted edge across the target, read both ways.
struct Readings {
    std::vector<std::uint8_t> atOnce;
    std::vector<std::uint8_t> buffered;
};

Readings DrawTriangle(int samples) {
    platform::OffscreenTarget target;
    EXPECT_TRUE(target.Create(kSide, kSide, true, samples)) << samples << " samples";
    glViewport(0, 0, kSide, kSide);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(-1, 0.7f);
    glEnd();
    Readings readings;
    target.ReadPixels(readings.atOnce);
    target.StartRead();
    EXPECT_TRUE(target.FinishRead(readings.buffered));
    return readings;
}

}  // namespace

TEST(MultisampleTargetTest, SlantedEdgeIsBlendedAndEverythingElseIsAsWithoutSamples) {
    ASSERT_TRUE(EnsureGLContext()) << "no GL context (is DISPLAY set? ./test runs Xvfb)";
    const int most = platform::MaxOffscreenSamples();
    if (most < 4) GTEST_SKIP() << "this GL offers " << most << " samples for off-screen targets";
    const Readings plain = DrawTriangle(0);
    const Readings multisampled = DrawTriangle(4);
    ASSERT_EQ(plain.atOnce.size(), static_cast<std::size_t>(kSide * kSide * 3));
    EXPECT_EQ(multisampled.buffered, multisampled.atOnce);
    EXPECT_EQ(plain.buffered, plain.atOnce);
    int blended = 0;
    int changed = 0;
    for (std::size_t i = 0; i < plain.atOnce.size(); ++i) {
        const int value = multisampled.atOnce[i];
        EXPECT_TRUE(plain.atOnce[i] == 0 || plain.atOnce[i] == 255);
        blended += value > 0 && value < 255;
        if (value == plain.atOnce[i]) continue;
        ++changed;
        // A changed pixel lies on the edge: it or a neighbour differs in the plain picture.
        const std::size_t pixel = i / 3;
        const int x = static_cast<int>(pixel % kSide), y = static_cast<int>(pixel / kSide);
        bool onEdge = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= kSide || ny >= kSide) continue;
                onEdge |= plain.atOnce[(ny * kSide + nx) * 3] != plain.atOnce[i];
            }
        }
        EXPECT_TRUE(onEdge) << "pixel " << x << "," << y << " changed off the edge";
    }
    // The edge runs across all 32 columns: most of its pixels are partly covered.
    EXPECT_GT(blended, 3 * 20);
    EXPECT_GT(changed, 0);
}

TEST(MultisampleTargetTest, MoreSamplesThanOfferedMakeNoTarget) {
    ASSERT_TRUE(EnsureGLContext()) << "no GL context (is DISPLAY set? ./test runs Xvfb)";
    const int most = platform::MaxOffscreenSamples();
    if (most < 2) GTEST_SKIP() << "this GL offers no multisampled off-screen target";
    platform::OffscreenTarget target;
    EXPECT_FALSE(target.Create(kSide, kSide, true, most * 2));
}
