// One frame of the show: clock, scene dispatch, overlays, and the base state for the next.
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

void DrawFrame() {
    const float stepMs = Demo.ShowClock.Step();
    const float nowMs = Demo.ShowClock.Now();

    const int routine = FindSceneRoutine(nowMs);
    if (routine >= 0 && SceneRoutines[routine]) {
        SceneRoutines[routine](nowMs - static_cast<float>(SceneStartTimes[routine]), stepMs);
    }

    DrawTimedFlashes(nowMs);
    glEnable(GL_TEXTURE_2D);
    DrawTitles(nowMs);
    glEnable(GL_TEXTURE_2D);
    UpdateBeatFlashes(nowMs, stepMs);
    SetViewport2D();
    Demo.BeatFlash.Draw(static_cast<std::uint32_t>(Demo.DisplayMode.width),
                        static_cast<std::uint32_t>(Demo.DisplayMode.height), stepMs / 100.0f);

    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

BandViewport LetterboxBand() {
    const int y = static_cast<int>(50.0f * Demo.ScreenScale.sy);
    const int height = static_cast<int>(668.0f * Demo.ScreenScale.sy);
    return BandViewport{0, y, Demo.DisplayMode.width, height};
}

void SetViewport3D() {
    const BandViewport band = LetterboxBand();
    glViewport(band.x, band.y, band.width, band.height);
    const double width = static_cast<std::uint32_t>(Demo.DisplayMode.width);
    const double height = static_cast<std::uint32_t>(Demo.DisplayMode.height);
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
    gluOrtho2D(0.0, static_cast<std::uint32_t>(Demo.DisplayMode.width),
               static_cast<std::uint32_t>(Demo.DisplayMode.height), 0.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
}
