// Loading a picture sequence: numbered file names, one frame-loaded call per frame (also for a
// missing frame), PNG frames as textures of their own, JPEG frames as their files' bytes decoded
// into one texture when bound, binding and release.
#include "assets/image_sequence.h"

#include <array>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "assets/warning.h"
#include "gl_fixture.h"
#include "support/scratch_folder.h"
#include "support/warning_catcher.h"
#include "support/test_pictures.h"

namespace {

class ImageSequenceLoadTest : public GLTest {
  protected:
    WarningCatcher catcher;
    std::vector<Warning>& warnings = catcher.warnings;

    ScratchFolder folder;
};

TEST_F(ImageSequenceLoadTest, LoadsNumberedFramesAndReportsEachOneLoaded) {
    std::filesystem::create_directories(folder.Root() / "anim");
    // Frames 0 and 2 are 2 x 2 and 4 x 4 pictures; frame 1 is missing.
    ASSERT_TRUE(WriteTestPicture(folder.Path("anim/clip_000.png"), 2, 2, 3,
                                 std::vector<std::uint8_t>(2 * 2 * 3, 40)));
    ASSERT_TRUE(WriteTestPicture(folder.Path("anim/clip_002.png"), 4, 4, 3,
                                 std::vector<std::uint8_t>(4 * 4 * 3, 80)));
    const std::string prefix = folder.Path("anim/clip_");

    ImageSequence sequence;
    // Per call, how many frames had a texture by then: each call follows its own frame.
    std::vector<int> framesLoadedAtCall;
    sequence.Load(prefix.c_str(), "png", 3, 3, [&] {
        int loaded = 0;
        for (int k = 0; k < 3; ++k) loaded += sequence.frames[k].texture.name != 0 ? 1 : 0;
        framesLoadedAtCall.push_back(loaded);
    });

    EXPECT_EQ(framesLoadedAtCall, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(sequence.frameCount, 3);
    EXPECT_EQ(sequence.durationMs, 100.0f);  // 1000 / 30 * 3 at the default rate
    EXPECT_EQ(sequence.frames[0].texture.width, 2);
    EXPECT_EQ(sequence.frames[1].texture.width, kFallbackTextureSize);
    EXPECT_EQ(sequence.frames[2].texture.width, 4);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].file, prefix + "001.png");

    GLint bound = 0;
    sequence.Bind();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), sequence.frames[0].texture.name);
    sequence.Advance(100.0f);
    sequence.Bind();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), sequence.frames[2].texture.name);

    const GLuint last = sequence.frames[2].texture.name;
    sequence.Release();
    EXPECT_FALSE(sequence.frames);
    EXPECT_EQ(sequence.frameCount, 0);
    EXPECT_FALSE(glIsTexture(last));
    sequence.Release();  // nothing left to release
    sequence.Bind();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

// The colour at the centre of the texture bound now, read back from GL.
std::array<int, 3> BoundTextureCentre() {
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    const std::size_t centre = static_cast<std::size_t>(((height / 2) * width + width / 2) * 3);
    return {rgb[centre], rgb[centre + 1], rgb[centre + 2]};
}

void ExpectNear(const std::array<int, 3>& actual, const std::array<int, 3>& expected,
                const char* what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], 6) << what << " channel " << c;
}

TEST_F(ImageSequenceLoadTest, HoldsJpegFramesAsBytesAndShowsEachDecodedWhenBound) {
    std::filesystem::create_directories(folder.Root() / "anim");
    const std::array<int, 3> red{200, 40, 30}, blue{30, 50, 210};
    for (const auto& [name, colour] : {std::pair{"000", red}, std::pair{"001", blue}}) {
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < 16 * 16; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
        ASSERT_TRUE(WriteTestPicture(folder.Path(std::string("anim/clip_") + name + ".jpg"), 16,
                                     16, 3, pixels));
    }
    // Frame 2 is frame 0's file cut in half: damaged, so it is named once and shows the checker.
    const std::string whole = folder.Path("anim/clip_000.jpg");
    const auto size = std::filesystem::file_size(whole);
    std::filesystem::copy_file(whole, folder.Path("anim/clip_002.jpg"));
    std::filesystem::resize_file(folder.Path("anim/clip_002.jpg"), size / 2);
    const std::string prefix = folder.Path("anim/clip_");

    ImageSequence sequence;
    sequence.Load(prefix.c_str(), "jpg", 3, 3);
    ASSERT_EQ(sequence.frameCount, 3);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(sequence.frames[k].jpeg.size(),
                  std::filesystem::file_size(prefix + "00" + std::to_string(k) + ".jpg"));
        EXPECT_EQ(sequence.frames[k].texture.name, 0u) << "frame " << k << " has no texture";
    }
    EXPECT_TRUE(sequence.frames[2].jpeg.empty());
    EXPECT_EQ(sequence.frames[2].texture.width, kFallbackTextureSize);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].file, prefix + "002.jpg");

    // 100 ms a pass at 30 fps: frame k is shown from k * 50 ms on (the last only at the end).
    sequence.Bind();
    ExpectNear(BoundTextureCentre(), red, "frame 0");
    sequence.Advance(60.0f);
    sequence.Bind();
    ExpectNear(BoundTextureCentre(), blue, "frame 1");
    sequence.Advance(60.0f);  // past the pass: frame 0 again
    sequence.Bind();
    ExpectNear(BoundTextureCentre(), red, "frame 0 of the next pass");

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    sequence.Release();
    EXPECT_FALSE(glIsTexture(static_cast<GLuint>(bound)));
}

}  // namespace
