// The fixed timeline: eleven scene routines with their start times, the per-frame routine that
// picks one and lays the overlays over it, and the letterboxed band every pass draws into
// (full width, 668/768 of the height, bars of 50/768 above and below).
#pragma once

#include <array>
#include <cstdint>

#include "demo/show_timeline.h"  // the start times and what each routine shows

// sceneMs: milliseconds since the routine's own start; stepMs: the frame step.
using SceneRoutine = void (*)(float sceneMs, float stepMs);

extern std::array<SceneRoutine, kSceneRoutineCount> SceneRoutines;  // filled by LoadContent

// The routine that runs at show time nowMs (start strictly below nowMs), or -1 for none.
int FindSceneRoutine(float nowMs);

void DrawFrame();
// Letterboxed perspective projection, identity modelview, depth test on.
void SetViewport3D();
// Letterboxed orthographic projection in screen pixels (y down), identity modelview, depth off.
void SetViewport2D();

// The band of the screen in GL viewport coordinates (y from the bottom).
struct BandViewport {
    int x, y, width, height;
};
BandViewport LetterboxBand();
