// Texture uploads read back through drawing: orientation, per-format uploads, tightly packed
// rows, the fallback checker and the texture name's lifecycle.
#include "assets/texture.h"

#include <string>
#include <vector>

#include "assets/warning.h"
#include "gl_fixture.h"
#include "support/scratch_folder.h"
#include "support/warning_catcher.h"
#include "support/test_pictures.h"

namespace {

using Rgb = std::array<int, 3>;

class TextureTest : public GLTest {
  protected:
    WarningCatcher catcher;
    std::vector<Warning>& warnings = catcher.warnings;

    // Covers the whole target, t = 1 at the top edge, s = 0 at the left edge.
    static void DrawTexturedQuad(const Texture& texture) {
        glEnable(GL_TEXTURE_2D);
        texture.Bind();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glEnd();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }

    static void ExpectNear(const Rgb& actual, const Rgb& expected, int tolerance = 2) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(actual[i], expected[i], tolerance)
                << "channel " << i << " of " << actual[0] << "," << actual[1] << "," << actual[2];
        }
    }

    ScratchFolder folder;
};

TEST_F(TextureTest, QuadWithTopAtTEqualsOneShowsThePictureUpright) {
    // 8 x 8, quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
    const std::uint8_t quadrants[2][2][3] = {{{255, 0, 0}, {0, 255, 0}},
                                             {{0, 0, 255}, {255, 255, 255}}};
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t* pixel = quadrants[y / 4][x / 4];
            bytes.insert(bytes.end(), pixel, pixel + 3);
        }
    }
    const std::string path = folder.Path("quadrants.png");
    ASSERT_TRUE(WriteTestPicture(path, 8, 8, 3, bytes));
    Texture texture;
    texture.Load(path.c_str());
    EXPECT_EQ(texture.width, 8);
    EXPECT_EQ(texture.height, 8);
    EXPECT_EQ(texture.bytesPerPixel, 3);
    DrawTexturedQuad(texture);
    // GL window coordinates: y counts from the bottom.
    ExpectNear(PixelAt(8, 56), {255, 0, 0});
    ExpectNear(PixelAt(56, 56), {0, 255, 0});
    ExpectNear(PixelAt(8, 8), {0, 0, 255});
    ExpectNear(PixelAt(56, 8), {255, 255, 255});
    EXPECT_TRUE(warnings.empty());
}

TEST_F(TextureTest, RowsWhoseLengthIsNotAMultipleOfFourAreReadTightlyPacked) {
    // 3 x 3, top row red, green, blue, the rest white: 9-byte rows. With the default 4-byte row
    // alignment the top row would be read from 3 bytes past its start, beginning with blue.
    const std::string path = folder.Path("odd.png");
    std::vector<std::uint8_t> bytes = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    bytes.resize(27, 255);
    ASSERT_TRUE(WriteTestPicture(path, 3, 3, 3, bytes));
    Texture texture;
    texture.Load(path.c_str());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    DrawTexturedQuad(texture);
    ExpectNear(PixelAt(2, 62), {255, 0, 0});
    ExpectNear(PixelAt(62, 62), {0, 0, 255});
}

TEST_F(TextureTest, EachPixelLayoutIsUploadedInItsOwnFormat) {
    struct Case {
        const char* name;
        int channels;
        std::vector<std::uint8_t> pixel;
        Rgb blendedOverBlack;  // source colour times source alpha
    };
    const Case cases[] = {
        {"grey.png", 1, {100}, {100, 100, 100}},
        {"grey_alpha.png", 2, {200, 64}, {50, 50, 50}},
        {"rgb.png", 3, {10, 120, 230}, {10, 120, 230}},
        {"rgba.png", 4, {200, 100, 0, 128}, {100, 50, 0}},
    };
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 4; ++i) bytes.insert(bytes.end(), c.pixel.begin(), c.pixel.end());
        const std::string path = folder.Path(c.name);
        ASSERT_TRUE(WriteTestPicture(path, 2, 2, c.channels, bytes));
        Texture texture;
        texture.Load(path.c_str());
        EXPECT_EQ(texture.bytesPerPixel, c.channels);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawTexturedQuad(texture);
        ExpectNear(PixelAt(32, 32), c.blendedOverBlack);
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(TextureTest, PictureThatFailsToLoadGetsTheCheckerAndOneWarning) {
    const std::string corrupt =
        folder.Write("broken.png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {folder.Path("missing.jpg"), "could not open file"},
        {corrupt, "PNG file ends inside a chunk or before its end chunk (cut short?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        warnings.clear();
        Texture texture;
        texture.Load(c.path.c_str());
        EXPECT_NE(texture.name, 0u);
        EXPECT_EQ(texture.width, kFallbackTextureSize);
        EXPECT_EQ(texture.height, kFallbackTextureSize);
        EXPECT_EQ(texture.bytesPerPixel, 3);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].subsystem, "texture");
        EXPECT_EQ(warnings[0].file, c.path);
        EXPECT_EQ(warnings[0].reason, c.reason);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawTexturedQuad(texture);
        // 64 pixels over 8 texels: each checker cell is 8 x 8 pixels.
        EXPECT_EQ(PixelAt(4, 4), (Rgb{255, 0, 255}));
        EXPECT_EQ(PixelAt(12, 4), (Rgb{0, 0, 0}));
        EXPECT_EQ(PixelAt(12, 12), (Rgb{255, 0, 255}));
    }
}

TEST_F(TextureTest, ReleaseDeletesOnceAndAnEmptyTextureBindsNameZero) {
    const std::string path = folder.Path("one.png");
    ASSERT_TRUE(WriteTestPicture(path, 1, 1, 3, {1, 2, 3}));
    Texture texture;
    texture.Load(path.c_str());
    const GLuint loaded = texture.name;
    ASSERT_TRUE(glIsTexture(loaded));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), loaded) << "Load leaves the new texture bound";

    Texture moved(std::move(texture));
    EXPECT_EQ(texture.name, 0u);
    EXPECT_EQ(moved.name, loaded);

    moved.Release();
    EXPECT_EQ(moved.name, 0u);
    EXPECT_FALSE(glIsTexture(loaded));
    Texture other;
    other.Load(path.c_str());  // may reuse the freed name
    moved.Release();           // must not delete it again
    EXPECT_TRUE(glIsTexture(other.name));

    moved.Bind();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

}  // namespace
