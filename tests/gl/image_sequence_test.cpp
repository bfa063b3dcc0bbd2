// Loading a picture sequence: numbered file names, one texture and one frame-loaded call per
// frame (also for a missing frame), binding and release.
#include "assets/image_sequence.h"

#include <filesystem>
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
        for (int k = 0; k < 3; ++k) loaded += sequence.frames[k].name != 0 ? 1 : 0;
        framesLoadedAtCall.push_back(loaded);
    });

    EXPECT_EQ(framesLoadedAtCall, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(sequence.frameCount, 3);
    EXPECT_EQ(sequence.durationMs, 100.0f);  // 1000 / 30 * 3 at the default rate
    EXPECT_EQ(sequence.frames[0].width, 2);
    EXPECT_EQ(sequence.frames[1].width, kFallbackTextureSize);
    EXPECT_EQ(sequence.frames[2].width, 4);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].file, prefix + "001.png");

    GLint bound = 0;
    sequence.Bind();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), sequence.frames[0].name);
    sequence.Advance(100.0f);
    sequence.Bind();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), sequence.frames[2].name);

    const GLuint last = sequence.frames[2].name;
    sequence.Release();
    EXPECT_FALSE(sequence.frames);
    EXPECT_EQ(sequence.frameCount, 0);
    EXPECT_FALSE(glIsTexture(last));
    sequence.Release();  // nothing left to release
    sequence.Bind();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

}  // namespace
