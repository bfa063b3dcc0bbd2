// What each routine of the timeline updates and draws.
#include "demo/scene_routines.h"

#include <GL/gl.h>

#include "demo/content.h"
#include "demo/demo_state.h"
#include "demo/pass_2d.h"
#include "platform/platform.h"

namespace {

constexpr float kWorldScale = 0.01f;
constexpr float kOpeningFadeMs = 3000.0f;
constexpr float kBigScreenScrollMs = 45000.0f;
constexpr float kFinalScrollMs = 70000.0f;
// A scrolling window shows 0.12 of the picture: t from 0.88 to 1 at the start.
constexpr float kScrollWindowBottom = 0.88f;

// The big screen in the hall's own units, facing +z: left, right, bottom, top and depth.
constexpr float kScreenLeft = -24.5f;
constexpr float kScreenRight = 19.8f;
constexpr float kScreenBottom = 10.564f;
constexpr float kScreenTop = 43.784f;
constexpr float kScreenZ = -71.5f;

float BandWidth() { return static_cast<float>(static_cast<std::uint32_t>(Demo.DisplayMode.width)); }
float BandHeight() {
    return static_cast<float>(static_cast<std::uint32_t>(Demo.DisplayMode.height));
}

void BigScreenQuad(float topT, float bottomT) {
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, topT);
    glVertex3f(kScreenLeft, kScreenTop, kScreenZ);
    glTexCoord2f(1.0f, topT);
    glVertex3f(kScreenRight, kScreenTop, kScreenZ);
    glTexCoord2f(1.0f, bottomT);
    glVertex3f(kScreenRight, kScreenBottom, kScreenZ);
    glTexCoord2f(0.0f, bottomT);
    glVertex3f(kScreenLeft, kScreenBottom, kScreenZ);
    glEnd();
}

constexpr int kNoOwnScene = -1;

// Clear, scale the world, place the route's camera, draw the hall and the routine's own scene.
void DrawHall(float sceneMs, int cameraRoute, int ownScene) {
    SetViewport3D();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glScalef(kWorldScale, kWorldScale, kWorldScale);
    CameraSets[cameraRoute].Place(sceneMs);
    Scenes[kPartyPlace].Draw(sceneMs);
    if (ownScene != kNoOwnScene) Scenes[ownScene].Draw(sceneMs);
    // The screen always shows its picture, whatever texturing state the last mesh left.
    glEnable(GL_TEXTURE_2D);
}

void DrawOpening(float sceneMs) {
    Pass2D pass("opening picture");
    const float w = BandWidth(), h = BandHeight();
    pass.UseTexture(OpeningPicture);
    pass.Quad(0.0f, 0.0f, w, h);
    pass.NoTexture();
    // No destination alpha: this adds white scaled by the time, up to full white at 3 s.
    pass.Blend(GL_SRC_ALPHA, GL_DST_ALPHA);
    pass.Alpha(sceneMs / kOpeningFadeMs);
    pass.Quad(0.0f, 0.0f, w, h);
}

void StartMusicOnce(float, float) {
    if (!Demo.MusicStarted) {
        Demo.MusicStarted = true;
        platform::PlayMusic(Demo.MusicStream);
    }
}

void DrawCredits(float sceneMs) {
    DrawHall(sceneMs, 0, kCreditsScene);
    IntroScreenPicture.Bind();
    DrawBigScreen();
}

// Routines 2 to 8: the hall from a route, maybe a scene of its own, a sequence on the screen. The
// update plays the sequence on; the draw shows the frame it reached.
template <int kRoute, int kOwnScene, int kSequence>
SceneRoutine SequenceRoutine() {
    return {[](float, float stepMs) { ScreenSequences[kSequence].Advance(stepMs); },
            [](float sceneMs) {
                DrawHall(sceneMs, kRoute, kOwnScene);
                ScreenSequences[kSequence].Bind();
                DrawBigScreen();
            }};
}

void DrawTexts(float sceneMs) {
    DrawHall(sceneMs, 8, kNoOwnScene);
    DrawScrollingBigScreen(sceneMs);
}

void DrawScroller(float sceneMs) {
    Pass2D pass("closing scroller");
    pass.UseTexture(ScrollPicture);
    DrawFinalScroller(sceneMs);
}

}  // namespace

std::array<SceneRoutine, kSceneRoutineCount> AllSceneRoutines() {
    // Sequences: 0 morvik, 1 zelbra, 2 vexo, 3 plimb; routes follow the routine order.
    return {SceneRoutine{nullptr, DrawOpening},
            SceneRoutine{StartMusicOnce, DrawCredits},
            SequenceRoutine<1, kNoOwnScene, 0>(),
            SequenceRoutine<2, kChairsScene, 0>(),
            SequenceRoutine<3, kNoOwnScene, 1>(),
            SequenceRoutine<4, kOrganScene, 1>(),
            SequenceRoutine<5, kLegScene, 3>(),
            SequenceRoutine<6, kNoOwnScene, 2>(),
            SequenceRoutine<7, kToiletScene, 2>(),
            SceneRoutine{nullptr, DrawTexts},
            SceneRoutine{nullptr, DrawScroller}};
}

void DrawBigScreen() { BigScreenQuad(1.0f, 0.0f); }

ScrollWindow BigScreenScrollWindow(float sceneMs) {
    // Below t = 0 the picture wraps (textures repeat).
    return {1.0f - sceneMs / kBigScreenScrollMs,
            kScrollWindowBottom - sceneMs / kBigScreenScrollMs};
}

ScrollWindow FinalScrollWindow(float sceneMs) {
    const float u = sceneMs / kFinalScrollMs > 1.0f ? kFinalScrollMs : sceneMs;
    return {1.0f - u / kFinalScrollMs, kScrollWindowBottom - u / kFinalScrollMs};
}

void DrawScrollingBigScreen(float sceneMs) {
    BigScreenTextPicture.Bind();
    const ScrollWindow window = BigScreenScrollWindow(sceneMs);
    BigScreenQuad(window.top, window.bottom);
}

void DrawFinalScroller(float sceneMs) {
    const ScrollWindow window = FinalScrollWindow(sceneMs);
    ScrollPicture.Bind();
    const float w = BandWidth(), h = BandHeight();
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, window.top);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, window.top);
    glVertex2f(w, 0.0f);
    glTexCoord2f(1.0f, window.bottom);
    glVertex2f(w, h);
    glTexCoord2f(0.0f, window.bottom);
    glVertex2f(0.0f, h);
    glEnd();
}
