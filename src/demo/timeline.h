// The fixed timeline: eleven scene routines with their start times, the frame that picks one
// and lays the overlays over it, and the letterboxed band every pass draws into (full width,
// 668/768 of the height, bars of 50/768 above and below).
//
// A frame is an update for one time step, then a draw of the current state:
//   const FrameState frame = UpdateFrame();
//     the clock's step (DemoClock::Step), then its reading (DemoClock::Now); the routine whose
//     start lies before that time; its update (routine 1 starts the music on its first frame,
//     routines 2 to 8 advance their picture sequence); the beat accumulators
//     (UpdateBeatFlashes); the beat flash's decay by stepMs / 100.
//   DrawFrame(frame);
//     the routine's draw, then the 2D passes over it (demo/pass_2d.h): timed flashes, titles,
//     beat flash. It leaves the base state the next frame's routine starts in.
// A draw changes no state that a later frame reads, so an off-screen run updates every frame and
// draws only those it reads back.
#pragma once

#include <array>
#include <cstdint>

#include "demo/show_timeline.h"  // the start times and what each routine shows

// A routine of the timeline. update moves the routine's own state on by the frame's step (null
// for a routine without state); draw draws the routine's picture of the current state.
// sceneMs: milliseconds since the routine's own start; stepMs: the frame step.
struct SceneRoutine {
    void (*update)(float sceneMs, float stepMs) = nullptr;
    void (*draw)(float sceneMs) = nullptr;
};

extern std::array<SceneRoutine, kSceneRoutineCount> SceneRoutines;  // filled by LoadContent

// The routine that runs at show time nowMs (start strictly below nowMs), or -1 for none.
int FindSceneRoutine(float nowMs);

// What UpdateFrame worked out for the frame, and all that DrawFrame draws it from besides the
// program-wide state.
struct FrameState {
    float stepMs = 0.0f;   // DemoClock::Step
    float nowMs = 0.0f;    // DemoClock::Now, read after the step
    int routine = -1;      // FindSceneRoutine(nowMs); -1: none runs (nowMs <= 0)
    float sceneMs = 0.0f;  // nowMs since the routine's start (0 when none runs)
};

// Steps the clock and moves every state of the show on by one frame; draws nothing.
FrameState UpdateFrame();
// Draws the frame from the current state: the routine, then the overlays. Needs the content.
void DrawFrame(const FrameState& frame);
// Letterboxed perspective projection, identity modelview, depth test on.
void SetViewport3D();
// Letterboxed orthographic projection in screen pixels (y down), identity modelview, depth off.
void SetViewport2D();

// The band of the screen in GL viewport coordinates (y from the bottom).
struct BandViewport {
    int x, y, width, height;
};
BandViewport LetterboxBand();
