// What each routine of the timeline updates and draws, from its row of the show's table.
#include "demo/scene_routines.h"

#include <GL/gl.h>

#include <utility>

#include "demo/content.h"
#include "demo/demo_state.h"
#include "demo/pass_2d.h"
#include "demo/show_timeline.h"
#include "platform/platform.h"

namespace {

constexpr float kWorldScale = 0.01f;
// A scrolling window shows 0.12 of the picture: t from 0.88 to 1 at the start.
constexpr float kScrollWindowBottom = 0.88f;

// The big screen of the show's table, in the hall's own units.
void BigScreenQuad(float topT, float bottomT) {
    const BigScreenRect& screen = kBigScreen;
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, topT);
    glVertex3f(screen.left, screen.top, screen.z);
    glTexCoord2f(1.0f, topT);
    glVertex3f(screen.right, screen.top, screen.z);
    glTexCoord2f(1.0f, bottomT);
    glVertex3f(screen.right, screen.bottom, screen.z);
    glTexCoord2f(0.0f, bottomT);
    glVertex3f(screen.left, screen.bottom, screen.z);
    glEnd();
}

// Clear, scale the world and place the routine's camera; then draw nearest first what the frame
// is made of: the big screen with its picture, the routine's own scene, which its route looks
// at, and the hall around them. The depth test then rejects what lies behind the screen and the
// scene before it is textured and lit: with a software renderer, shading those pixels first
// and covering them after is most of a large frame's cost. The screen lies before the board
// behind it by more than the depth buffer can tell apart anywhere in the hall, so no pixel of
// the picture changes hands; the scenes' meshes meet the hall's only along the lines where
// they stand on its floor.
template <typename ScreenPass>
void DrawHall(float sceneMs, const RoutineRow& routine, ScreenPass drawScreen) {
    SetViewport3D();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glScalef(kWorldScale, kWorldScale, kWorldScale);
    CameraSets[routine.cameraRoute].Place(sceneMs);
    // The screen always shows its picture, whatever texturing state the last frame left.
    glEnable(GL_TEXTURE_2D);
    drawScreen();
    if (routine.ownScene != kNone) Scenes[routine.ownScene].Draw(sceneMs);
    Scenes[kPartyPlace].Draw(sceneMs);
}

void DrawOpening(float sceneMs) {
    Pass2D pass("opening picture");
    const float w = SurfaceWidth(), h = SurfaceHeight();
    pass.UseTexture(OpeningPicture);
    pass.Quad(0.0f, 0.0f, w, h);
    pass.NoTexture();
    // No destination alpha: this adds white scaled by the time, up to full white at the
    // routine's end.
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

// The hall routines draw what their row of the show's table (ShowRoutines[kRoutine]) names.
template <int kRoutine>
void DrawCredits(float sceneMs) {
    DrawHall(sceneMs, ShowRoutines[kRoutine], [] {
        IntroScreenPicture.Bind();
        DrawBigScreen();
    });
}

// The hall from a route, maybe a scene of its own, a sequence on the screen. The update plays
// the sequence on; the draw shows the frame it reached.
template <int kRoutine>
void AdvanceSequence(float, float stepMs) {
    ScreenSequences[ShowRoutines[kRoutine].sequence].Advance(stepMs);
}

template <int kRoutine>
void DrawSequence(float sceneMs) {
    DrawHall(sceneMs, ShowRoutines[kRoutine], [] {
        ScreenSequences[ShowRoutines[kRoutine].sequence].Bind();
        DrawBigScreen();
    });
}

template <int kRoutine>
void DrawTexts(float sceneMs) {
    DrawHall(sceneMs, ShowRoutines[kRoutine], [sceneMs] { DrawScrollingBigScreen(sceneMs); });
}

void DrawScroller(float sceneMs) {
    Pass2D pass("closing scroller");
    pass.UseTexture(ScrollPicture);
    DrawFinalScroller(sceneMs);
}

// The update and draw of a row's kind.
template <int kRoutine>
constexpr SceneRoutine RoutineOfRow() {
    switch (ShowRoutines[kRoutine].kind) {
        case RoutineKind::kOpeningPicture:
            return {nullptr, DrawOpening};
        case RoutineKind::kHallIntro:
            return {StartMusicOnce, DrawCredits<kRoutine>};
        case RoutineKind::kHallSequence:
            return {AdvanceSequence<kRoutine>, DrawSequence<kRoutine>};
        case RoutineKind::kHallTexts:
            return {nullptr, DrawTexts<kRoutine>};
        case RoutineKind::kClosingScroller:
            break;
    }
    return {nullptr, DrawScroller};
}

template <std::size_t... kRoutines>
std::array<SceneRoutine, kSceneRoutineCount> RoutinesOfRows(std::index_sequence<kRoutines...>) {
    return {RoutineOfRow<kRoutines>()...};
}

}  // namespace

std::array<SceneRoutine, kSceneRoutineCount> AllSceneRoutines() {
    return RoutinesOfRows(std::make_index_sequence<kSceneRoutineCount>{});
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
    const float w = SurfaceWidth(), h = SurfaceHeight();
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
