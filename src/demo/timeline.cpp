// One frame of the show: the update (clock, routine choice, the routine's and the beats' state),
// then the draw (the routine, the overlays).
#include "demo/timeline.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "demo/demo_clock.h"
#include "demo/demo_state.h"
#include "demo/overlays.h"

std::array<SceneRoutine, kSceneRoutineCount> SceneRoutines{};

int FindSceneRoutine(float nowMs) {
    for (int i = kSceneRoutineCount - 1; i >= 0; --i) {
        if (static_cast<float>(SceneStartTimes[i]) < nowMs) return i;
    }
    return -1;
}

FrameState UpdateFrame() {
    FrameState frame;
    frame.stepMs = Demo.ShowClock.Step();
    frame.nowMs = Demo.ShowClock.Now();
    frame.routine = FindSceneRoutine(frame.nowMs);
    if (frame.routine >= 0) {
        frame.sceneMs = frame.nowMs - static_cast<float>(SceneStartTimes[frame.routine]);
        if (SceneRoutines[frame.routine].update) {
            SceneRoutines[frame.routine].update(frame.sceneMs, frame.stepMs);
        }
    }
    UpdateBeatFlashes(frame.nowMs, frame.stepMs);
    // After the beats, so a flash triggered in this frame is first drawn at 0.6 - stepMs / 100.
    Demo.BeatFlash.Decay(frame.stepMs / 100.0f);
    return frame;
}

void DrawFrame(const FrameState& frame) {
    if (frame.routine >= 0 && SceneRoutines[frame.routine].draw) {
        SceneRoutines[frame.routine].draw(frame.sceneMs);
    }
    DrawTimedFlashes(frame.nowMs);
    DrawTitles(frame.nowMs);
    // The last pass: it leaves the state the next frame's routine starts in.
    Demo.BeatFlash.Draw(Demo.Surface.width, Demo.Surface.height);
}

BandViewport LetterboxBand() {
    const int y = static_cast<int>(50.0f * Demo.ScreenScale.sy);
    const int height = static_cast<int>(668.0f * Demo.ScreenScale.sy);
    return BandViewport{0, y, static_cast<int>(Demo.Surface.width), height};
}

void SetViewport3D() {
    const BandViewport band = LetterboxBand();
    glViewport(band.x, band.y, band.width, band.height);
    const double width = Demo.Surface.width;
    const double height = Demo.Surface.height;
    // H - 100 * sy is the band's untruncated height, so the aspect is the band's own.
    const double bandHeight = height - 100.0f * Demo.ScreenScale.sy;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, bandHeight > 0.0 ? width / bandHeight : 1.0, 0.01f, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
}

void SetViewport2D() {
    const BandViewport band = LetterboxBand();
    glViewport(band.x, band.y, band.width, band.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, Demo.Surface.width, Demo.Surface.height, 0.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
}
