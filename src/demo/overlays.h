// The 2D passes laid over every frame, timed by show time: 14 white flashes around fixed
// moments, 5 titles cut into the frame through a mask, and beat flashes that fire about every
// 370 ms inside six windows of the show. Their state (the beat accumulators and the flash) is in
// Demo (demo/demo_state.h).
#pragma once

#include <array>
#include <cstdint>

#include "demo/show_timeline.h"  // flash and title centres, beat windows and period

// A white full-band flash that decays each frame. One instance, Demo.BeatFlash: the frame's
// update triggers and decays it, the frame's draw draws it.
class Flash {
  public:
    float alpha = 0.0f;

    void Trigger();
    // Lowers alpha by decay, not below 0.
    void Decay(float decay);
    // Draws the flash quad over (0, 0)-(width, height) additively at the current alpha, in a 2D
    // pass of its own (demo/pass_2d.h); at alpha 0 the pass alone, without the quad.
    void Draw(std::uint32_t width, std::uint32_t height) const;
};

// Draw passes: stateless functions of show time, each flash or title in a 2D pass of its own.
void DrawTimedFlashes(float nowMs);
void DrawTitles(float nowMs);
// Update: moves the beat accumulators on by the frame's step and triggers Demo.BeatFlash.
void UpdateBeatFlashes(float nowMs, float stepMs);

// The alpha of timed flash / title picture at nowMs, or a negative value when it is not drawn.
float TimedFlashAlpha(float nowMs, std::int32_t centreMs);
float TitleAlpha(float nowMs, std::int32_t centreMs);
