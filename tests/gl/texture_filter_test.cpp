// --filter's textures read back through drawing: the levels each filter uploads and samples, a
// shrunk picture steadied by the mipmapped filters, an enlarged one drawn as without mipmaps.
#include "assets/texture_filter.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "assets/texture.h"
#include "gl_fixture.h"
#include "support/scratch_folder.h"
#include "support/test_pictures.h"

namespace {

class TextureFilterTest : public GLTest {
  protected:
    void TearDown() override {
        SetTextureFilter(TextureFilter::Bilinear);
        GLTest::TearDown();
    }

    // A picture of random RGB noise, side x side: any texel sampled or skipped shows.
    std::string NoisePicture(int side) {
        std::mt19937 random(side);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(side) * side * 3);
        for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
        const std::string path = folder.Path("noise_" + std::to_string(side) + ".png");
        EXPECT_TRUE(WriteTestPicture(path, side, side, 3, bytes));
        return path;
    }

    // Draws the texture on the square (0, 0)-(side, side) of the 64 x 64 target, the picture
    // once across it, and returns the square's pixels.
    std::vector<int> DrawSquare(const Texture& texture, int side) {
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 64, 0, 64, -1, 1);
        glEnable(GL_TEXTURE_2D);
        texture.Bind();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        const float s = static_cast<float>(side);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(1, 0);
        glVertex2f(s, 0);
        glTexCoord2f(1, 1);
        glVertex2f(s, s);
        glTexCoord2f(0, 1);
        glVertex2f(0, s);
        glEnd();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glLoadIdentity();
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(side) * side * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, side, side, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return {rgb.begin(), rgb.end()};
    }

    // Standard deviation of the channel values around their mean: noise shrunk by sampling
    // single texels keeps the noise's (about 74); averaged over the texels it covers, far less.
    static double Spread(const std::vector<int>& values) {
        double mean = 0.0;
        for (int v : values) mean += v;
        mean /= static_cast<double>(values.size());
        double sum = 0.0;
        for (int v : values) sum += (v - mean) * (v - mean);
        return std::sqrt(sum / static_cast<double>(values.size()));
    }

    ScratchFolder folder;
};

TEST_F(TextureFilterTest, EachFilterUploadsAndSamplesItsLevels) {
    struct Case {
        TextureFilter filter;
        int side;
        GLint minFilter;
        int lastLevel;           // the smallest level uploaded: 0 for level 0 alone
        bool anisotropic;        // sampled with more than one sample along the slope
        double shrunkSpreadMax;  // of 256 x 256 noise drawn on 16 x 16 pixels
    };
    // clang-format off
    const Case cases[] = {
        // Power-of-two sides: the default uploads level 0 alone, as it always has.
        {TextureFilter::Bilinear,    256, GL_LINEAR,           0, false, 1000.0},
        {TextureFilter::Trilinear,   256, GL_LINEAR_MIPMAP_LINEAR, 8, false, 20.0},
        {TextureFilter::Anisotropic, 256, GL_LINEAR_MIPMAP_LINEAR, 8, true,  20.0},
        // Other sides were always rescaled by GLU with a chain; only the sampling changes.
        {TextureFilter::Bilinear,    96,  GL_LINEAR,           7, false, 1000.0},
        {TextureFilter::Trilinear,   96,  GL_LINEAR_MIPMAP_LINEAR, 7, false, 20.0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(TextureFilterName(c.filter)) + " " + std::to_string(c.side));
        ASSERT_TRUE(TextureFilterAvailable(c.filter));
        SetTextureFilter(c.filter);
        Texture texture;
        texture.Load(NoisePicture(c.side).c_str());
        GLint minFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(minFilter, c.minFilter);
        GLint lastWidth = 0, pastLastWidth = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, c.lastLevel, GL_TEXTURE_WIDTH, &lastWidth);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, c.lastLevel + 1, GL_TEXTURE_WIDTH, &pastLastWidth);
        EXPECT_GT(lastWidth, 0);
        EXPECT_EQ(pastLastWidth, 0);
        GLfloat anisotropy = 0.0f;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        EXPECT_EQ(anisotropy > 1.0f, c.anisotropic) << "anisotropy " << anisotropy;
        if (c.side == 256) {
            // The largest level alone keeps the noise's spread; the chain averages it away.
            const double spread = Spread(DrawSquare(texture, 16));
            EXPECT_LT(spread, c.shrunkSpreadMax);
            if (c.filter == TextureFilter::Bilinear) EXPECT_GT(spread, 30.0);
        }
    }
}

TEST_F(TextureFilterTest, EnlargedPicturesAreDrawnAlikeWithAndWithoutMipmaps) {
    // Close surfaces are magnified: the mipmap chain must not change them. (Mesa's llvmpipe
    // samples a magnified texture differently once anisotropy is set, so anisotropic is not
    // held to this.)
    const std::string path = NoisePicture(8);
    std::vector<int> bilinear;
    for (TextureFilter filter : {TextureFilter::Bilinear, TextureFilter::Trilinear}) {
        SCOPED_TRACE(TextureFilterName(filter));
        SetTextureFilter(filter);
        Texture texture;
        texture.Load(path.c_str());
        const std::vector<int> pixels = DrawSquare(texture, 64);
        if (filter == TextureFilter::Bilinear) {
            bilinear = pixels;
            EXPECT_GT(Spread(pixels), 30.0);  // the noise was drawn at all
        } else {
            EXPECT_EQ(pixels, bilinear);
        }
    }
}

TEST(TextureFilterNames, EveryNameParsesToItsFilterAndNothingElseParses) {
    for (TextureFilter filter :
         {TextureFilter::Bilinear, TextureFilter::Trilinear, TextureFilter::Anisotropic}) {
        EXPECT_EQ(ParseTextureFilter(TextureFilterName(filter)), filter);
    }
    for (const char* text : {"", "linear", "Trilinear", "anisotropic16"}) {
        EXPECT_FALSE(ParseTextureFilter(text)) << text;
    }
}

}  // namespace
