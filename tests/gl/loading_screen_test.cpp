// The loading screen draws onto the window and leaves every GL state of the show as it was,
// also with pictures missing or of another size than laid out.
#include "host/loading_screen.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/warning.h"
#include "gl_fixture.h"
#include "host/host_state.h"
#include "platform/platform.h"
#include "support/scratch_folder.h"
#include "support/test_pictures.h"

namespace {

struct GLValue {
    std::string name;
    std::vector<double> values;
};

// The state the show relies on between frames, read back as numbers.
std::vector<GLValue> ReadGLState() {
    std::vector<GLValue> state;
    for (auto [cap, name] :
         std::initializer_list<std::pair<GLenum, const char*>>{{GL_DEPTH_TEST, "depth test"},
                                                               {GL_LIGHTING, "lighting"},
                                                               {GL_LIGHT0, "light 0"},
                                                               {GL_BLEND, "blend"},
                                                               {GL_TEXTURE_2D, "texture 2D"},
                                                               {GL_ALPHA_TEST, "alpha test"},
                                                               {GL_CULL_FACE, "cull face"},
                                                               {GL_FOG, "fog"},
                                                               {GL_SCISSOR_TEST, "scissor test"},
                                                               {GL_NORMALIZE, "normalize"},
                                                               {GL_DITHER, "dither"}}) {
        state.push_back({name, {static_cast<double>(glIsEnabled(cap))}});
    }
    for (auto [pname, count, name] : std::initializer_list<std::tuple<GLenum, int, const char*>>{
             {GL_TEXTURE_BINDING_2D, 1, "texture binding"},
             {GL_MATRIX_MODE, 1, "matrix mode"},
             {GL_ACTIVE_TEXTURE, 1, "active texture"},
             {GL_UNPACK_ALIGNMENT, 1, "unpack alignment"},
             {GL_UNPACK_ROW_LENGTH, 1, "unpack row length"},
             {GL_PACK_ALIGNMENT, 1, "pack alignment"},
             {GL_DRAW_BUFFER, 1, "draw buffer"},
             {GL_READ_BUFFER, 1, "read buffer"},
             {GL_FRAMEBUFFER_BINDING_EXT, 1, "framebuffer binding"},
             {GL_VIEWPORT, 4, "viewport"},
             {GL_BLEND_SRC, 1, "blend source"},
             {GL_BLEND_DST, 1, "blend destination"},
             {GL_DEPTH_FUNC, 1, "depth function"},
             {GL_SHADE_MODEL, 1, "shade model"},
             {GL_COLOR_WRITEMASK, 4, "colour mask"},
             {GL_MODELVIEW_STACK_DEPTH, 1, "modelview stack depth"},
             {GL_PROJECTION_STACK_DEPTH, 1, "projection stack depth"},
             {GL_ATTRIB_STACK_DEPTH, 1, "attribute stack depth"},
             {GL_CLIENT_ATTRIB_STACK_DEPTH, 1, "client attribute stack depth"}}) {
        GLint values[4] = {};
        glGetIntegerv(pname, values);
        state.push_back({name, std::vector<double>(values, values + count)});
    }
    for (auto [pname, count, name] : std::initializer_list<std::tuple<GLenum, int, const char*>>{
             {GL_COLOR_CLEAR_VALUE, 4, "clear colour"},
             {GL_CURRENT_COLOR, 4, "current colour"},
             {GL_CURRENT_RASTER_POSITION, 4, "raster position"},
             {GL_MODELVIEW_MATRIX, 16, "modelview matrix"},
             {GL_PROJECTION_MATRIX, 16, "projection matrix"},
             {GL_TEXTURE_MATRIX, 16, "texture matrix"},
             {GL_ZOOM_X, 1, "pixel zoom"},
             {GL_RED_SCALE, 1, "red scale"}}) {
        GLfloat values[16] = {};
        glGetFloatv(pname, values);
        state.push_back({name, std::vector<double>(values, values + count)});
    }
    // Texturing enabled on a second unit would texture the blit's pixels too.
    glActiveTexture(GL_TEXTURE1);
    state.push_back({"texture 2D on unit 1", {static_cast<double>(glIsEnabled(GL_TEXTURE_2D))}});
    glActiveTexture(GL_TEXTURE0);
    return state;
}

// A pixel of the window (not the fixture's off-screen target), y from the bottom. The window's
// back buffer is read after the blit's swap: Mesa's software swap under Xvfb copies it to the
// front and keeps it, while an unmapped window's front buffer reads back as black.
std::array<int, 3> WindowPixel(int x, int y) {
    const auto bind = reinterpret_cast<PFNGLBINDFRAMEBUFFEREXTPROC>(
        SDL_GL_GetProcAddress("glBindFramebufferEXT"));
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous);
    bind(GL_FRAMEBUFFER_EXT, 0);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::uint8_t rgb[3] = {};
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glPopClientAttrib();
    glPopAttrib();
    bind(GL_FRAMEBUFFER_EXT, previous);
    return {rgb[0], rgb[1], rgb[2]};
}

void ExpectNear(const std::array<int, 3>& actual, const std::array<int, 3>& expected,
                const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 6) << what << " channel " << i;
}

// Fills the window's back buffer with one colour, so that a pixel read back later tells whether
// a blit has drawn since.
void PaintWindowBackBuffer(float r, float g, float b) {
    const auto bind = reinterpret_cast<PFNGLBINDFRAMEBUFFEREXTPROC>(
        SDL_GL_GetProcAddress("glBindFramebufferEXT"));
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous);
    bind(GL_FRAMEBUFFER_EXT, 0);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDrawBuffer(GL_BACK);
    glClearColor(r, g, b, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
    bind(GL_FRAMEBUFFER_EXT, previous);
}

class LoadingScreenTest : public GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        previousSink = SetWarningSink([this](const Warning& w) { warnings.push_back(w); });
        previousFolder = platform::WorkingDirectory();
        ResetDemoState();
        Demo.DisplayMode.width = 64;
        Demo.DisplayMode.height = 48;
        ComputeScreenScale();
    }
    void TearDown() override {
        platform::SetWorkingDirectory(previousFolder);
        SetWarningSink(previousSink);
        ResetDemoState();
        GLTest::TearDown();
    }

    ScratchFolder folder;
    std::vector<Warning> warnings;
    WarningSink previousSink;
    std::string previousFolder;
};

TEST_F(LoadingScreenTest, DrawsOntoTheWindowAndLeavesTheShowsGLStateAsItFoundIt) {
    // A small background and progress pictures 0, 1 and every fourth after, of another size
    // than laid out, each in a grey of its own.
    std::filesystem::create_directories(folder.Root() / "data/2d");
    std::vector<std::uint8_t> background;
    for (int i = 0; i < 32 * 24; ++i) background.insert(background.end(), {200, 90, 20});
    ASSERT_TRUE(WriteTestPicture(folder.Path("data/2d/loader_back.jpg"), 32, 24, 3, background));
    const auto grey = [](int picture) { return 50 + 10 * picture; };
    for (int i = 0; i < 21; ++i) {
        if (i != 1 && i % 4 != 0) continue;
        char name[32];
        std::snprintf(name, sizeof name, "data/2d/prct%d.jpg", 2 * i);
        ASSERT_TRUE(WriteTestPicture(folder.Path(name), 8, 8, 3,
                                     std::vector<std::uint8_t>(8 * 8 * 3, grey(i))));
    }
    ASSERT_TRUE(platform::SetWorkingDirectory(folder.Root().string()));

    // A state far from the defaults, like the show's in the middle of loading; the attribute
    // stacks hand the fixture's state back to the following tests.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A complete green texture: were the blit's pixels textured, they would turn green.
    const std::uint8_t green[4] = {0, 255, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_BLEND);
    glEnable(GL_NORMALIZE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthFunc(GL_LEQUAL);
    glShadeModel(GL_FLAT);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    glClearColor(0.25f, 0.5f, 0.75f, 0.0f);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glPixelZoom(2.0f, 2.0f);
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glViewport(0, 4, 64, 40);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1.0f, 2.0f, 3.0f);
    glMatrixMode(GL_PROJECTION);
    gluPerspective(45.0, 4.0 / 3.0, 0.01, 100.0);
    glRasterPos3f(0.0f, 0.0f, -1.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    const std::array<int, 3> targetPixel = PixelAt(5, 5);
    while (glGetError() != GL_NO_ERROR) {
    }
    const std::vector<GLValue> before = ReadGLState();

    // The 64 x 48 mode on the 64 x 64 window: the background fills the top 48 rows and the
    // progress rectangle is (29, 20, 6, 6). Steps 0 to 20 draw picture 0, steps 21 to 41
    // picture 1; picture 2 (steps 42 to 62) is missing, so picture 1 stays.
    std::vector<std::array<int, 3>> progressSeen;
    ResetHostState();
    BeginLoadingScreen(0);
    for (int steps : {21, 21, 21}) {
        for (int step = 0; step < steps; ++step) AdvanceLoadingScreen();
        progressSeen.push_back(WindowPixel(31, 64 - 1 - 22));
    }
    ExpectNear(WindowPixel(5, 60), {200, 90, 20}, "background");
    ExpectNear(WindowPixel(5, 5), {0, 0, 0}, "below the mode's height");
    ExpectNear(WindowPixel(27, 64 - 1 - 22), {200, 90, 20}, "left of the progress picture");
    EndLoadingScreen();
    // Nothing of the loading screen stays for the show's bars.
    ExpectNear(WindowPixel(5, 60), {0, 0, 0}, "background after the end");
    ExpectNear(WindowPixel(31, 64 - 1 - 22), {0, 0, 0}, "progress picture after the end");

    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<GLValue> after = ReadGLState();
    // No ASSERT before the pops below: a return here would leave this state to the next tests.
    EXPECT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        EXPECT_EQ(before[i].values, after[i].values) << before[i].name;
    }
    EXPECT_EQ(PixelAt(5, 5), targetPixel) << "the show's own framebuffer was drawn into";
    EXPECT_EQ(Host.ProgressCount, 63);
    // One line for the background's size, one per progress picture that is missing or small.
    EXPECT_EQ(warnings.size(), 1u + 21u);
    glDeleteTextures(1, &texture);

    const int g0 = grey(0), g1 = grey(1);
    ExpectNear(progressSeen[0], {g0, g0, g0}, "progress picture 0 after 21 steps");
    ExpectNear(progressSeen[1], {g1, g1, g1}, "progress picture 1 after 42 steps");
    ExpectNear(progressSeen[2], {g1, g1, g1}, "picture 2 missing: picture 1 stays");
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

TEST_F(LoadingScreenTest, DrawsAWholeFrameAtEachStepThatBringsAnotherPictureAndAtNoOtherStep) {
    // All 21 progress pictures, each in a grey of its own, over a background of one colour.
    std::filesystem::create_directories(folder.Root() / "data/2d");
    std::vector<std::uint8_t> background;
    for (int i = 0; i < 32 * 24; ++i) background.insert(background.end(), {200, 90, 20});
    ASSERT_TRUE(WriteTestPicture(folder.Path("data/2d/loader_back.jpg"), 32, 24, 3, background));
    const auto grey = [](int picture) { return 40 + 10 * picture; };
    for (int i = 0; i < 21; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "data/2d/prct%d.jpg", 2 * i);
        ASSERT_TRUE(WriteTestPicture(folder.Path(name), 8, 8, 3,
                                     std::vector<std::uint8_t>(8 * 8 * 3, grey(i))));
    }
    ASSERT_TRUE(platform::SetWorkingDirectory(folder.Root().string()));

    // Before every step the back buffer turns magenta: a step that draws puts the whole loading
    // screen back (background and progress picture), a step that does not leaves the magenta.
    ResetHostState();
    BeginLoadingScreen(0);
    std::vector<int> drawingSteps;
    for (int step = 0; step < 441; ++step) {
        PaintWindowBackBuffer(1.0f, 0.0f, 1.0f);
        AdvanceLoadingScreen();
        const std::array<int, 3> backgroundPixel = WindowPixel(5, 60);
        if (backgroundPixel == std::array<int, 3>{255, 0, 255}) {
            ExpectNear(WindowPixel(31, 64 - 1 - 22), {255, 0, 255}, "undrawn step's progress");
            continue;
        }
        drawingSteps.push_back(step);
        ExpectNear(backgroundPixel, {200, 90, 20}, "background of a drawing step");
        const int g = grey(ProgressPictureIndex(step));
        ExpectNear(WindowPixel(31, 64 - 1 - 22), {g, g, g}, "progress picture of a drawing step");
    }
    EndLoadingScreen();
    std::vector<int> expected;
    for (int picture = 0; picture < 21; ++picture) expected.push_back(21 * picture);
    EXPECT_EQ(drawingSteps, expected);
    EXPECT_EQ(Host.ProgressCount, 441);
}

}  // namespace
