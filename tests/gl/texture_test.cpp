// Texture uploads read back through drawing: orientation, per-format uploads, tightly packed
// rows, the same pixels as a mipmapped upload with fewer levels, the fallback checker and the
// texture name's lifecycle.
#include "assets/texture.h"

#include <GL/glu.h>

#include <filesystem>
#include <functional>
#include <random>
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

// Draws the texture with linear filtering onto the rectangle (x, y, width, height) of the target,
// in pixels from the bottom-left, with texture coordinates from -0.25 to 1.25 (so the picture
// repeats at the edges), and returns every pixel of the target.
std::vector<std::uint8_t> DrawLinear(GLuint name, int x, int y, int width, int height,
                                     const std::function<std::vector<std::uint8_t>()>& readAll) {
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    const float x1 = x0 + static_cast<float>(width), y1 = y0 + static_cast<float>(height);
    glBegin(GL_QUADS);
    glTexCoord2f(-0.25f, -0.25f);
    glVertex2f(x0, y0);
    glTexCoord2f(1.25f, -0.25f);
    glVertex2f(x1, y0);
    glTexCoord2f(1.25f, 1.25f);
    glVertex2f(x1, y1);
    glTexCoord2f(-0.25f, 1.25f);
    glVertex2f(x0, y1);
    glEnd();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    return readAll();
}

TEST_F(TextureTest, SamplesExactlyAsTheMipmappedUploadDid) {
    // Each picture is drawn twice, from Texture::Load and from what the loader used to upload
    // (gluBuild2DMipmaps of the same rows, linear filters), and the two drawings must match to
    // the last bit, shrunk and enlarged. Sides that are powers of two keep level 0 alone; the
    // others must still be rescaled by GLU, which keeps its levels.
    struct Case {
        const char* name;
        int width, height, channels;
        struct {
            int x, y, width, height;
        } quad;  // where it is drawn on the 64 x 64 target, in pixels from the bottom left
        bool levelZeroOnly;
    };
    // clang-format off
    const Case cases[] = {
        {"256x256 RGB shrunk four times",    256, 256, 3, {0, 0, 64, 64},  true},
        {"256x128 RGB shrunk unevenly",      256, 128, 3, {5, 9, 37, 23},  true},
        {"8x8 RGB enlarged eight times",     8,   8,   3, {0, 0, 64, 64},  true},
        {"1024x64 RGB, a title's shape",     1024, 64, 3, {2, 20, 60, 12}, true},
        {"64x64 grey enlarged",              64,  64,  1, {3, 3, 61, 58},  true},
        {"32x32 RGBA shrunk",                32,  32,  4, {10, 10, 20, 20}, true},
        {"96x96 RGB, rescaled by GLU",       96,  96,  3, {0, 0, 64, 64},  false},
        {"3x5 RGB enlarged, rescaled by GLU", 3,  5,   3, {0, 0, 64, 64},  false},
    };
    // clang-format on
    std::mt19937 random(15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Noise: any difference in the texels sampled shows in the pixels.
        std::vector<std::uint8_t> topDown(static_cast<std::size_t>(c.width) * c.height *
                                          c.channels);
        for (std::uint8_t& byte : topDown) byte = static_cast<std::uint8_t>(random());
        if (c.channels == 4) {
            for (std::size_t i = 3; i < topDown.size(); i += 4) topDown[i] = 255;  // no blending
        }
        const std::string path = folder.Path(std::string("noise_") + c.name + ".png");
        ASSERT_TRUE(WriteTestPicture(path, c.width, c.height, c.channels, topDown));

        Texture texture;
        texture.Load(path.c_str());
        GLint levelOneWidth = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
        EXPECT_EQ(levelOneWidth == 0, c.levelZeroOnly) << "level 1 is " << levelOneWidth << " wide";

        const std::size_t stride = static_cast<std::size_t>(c.width) * c.channels;
        std::vector<std::uint8_t> bottomUp(topDown.size());
        for (int row = 0; row < c.height; ++row) {
            std::copy(topDown.begin() + row * stride, topDown.begin() + (row + 1) * stride,
                      bottomUp.begin() + (c.height - 1 - row) * stride);
        }
        const GLenum formats[] = {0, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
        GLuint mipmapped = 0;
        glGenTextures(1, &mipmapped);
        glBindTexture(GL_TEXTURE_2D, mipmapped);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gluBuild2DMipmaps(GL_TEXTURE_2D, c.channels, c.width, c.height, formats[c.channels],
                          GL_UNSIGNED_BYTE, bottomUp.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

        const auto readAll = [this] { return ReadAll(); };
        const auto& q = c.quad;
        const std::vector<std::uint8_t> loaded =
            DrawLinear(texture.name, q.x, q.y, q.width, q.height, readAll);
        const std::vector<std::uint8_t> before =
            DrawLinear(mipmapped, q.x, q.y, q.width, q.height, readAll);
        glDeleteTextures(1, &mipmapped);
        EXPECT_EQ(loaded, before);
        // The comparison means something only if the picture was drawn at all.
        EXPECT_NE(loaded, std::vector<std::uint8_t>(loaded.size(), 0));
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(TextureTest, PictureThatFailsToLoadGetsTheCheckerAndOneWarning) {
    const std::string corrupt =
        folder.Write("broken.png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
    const std::string notAFile = folder.Path("folder.jpg");
    std::filesystem::create_directory(notAFile);
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {folder.Path("missing.jpg"), "missing"},
        {notAFile, "not a regular file (a folder)"},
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
