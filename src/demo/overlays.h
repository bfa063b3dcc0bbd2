// The 2D passes laid over every frame, timed by show time: 14 white flashes around fixed
// moments, 5 titles cut into the frame through a mask, and beat flashes that fire about every
// 370 ms inside six windows of the show. Their state (the beat accumulators and the flash) is in
// Demo (demo/demo_state.h).
#pragma once

#include <array>
#include <cstdint>

#include "demo/show_timeline.h"  // flash and title centres, beat windows and period

// A white full-band flash that decays each frame. One instance, Demo.BeatFlash.
class Flash {
  public:
    float alpha = 0.0f;

    void Trigger();
    // Lowers alpha by decay (not below 0), then draws the flash quad over (0, 0)-(width, height)
    // additively. Restores no state.
    void Draw(std::uint32_t width, std::uint32_t height, float decay);
};

void DrawTimedFlashes(float nowMs);
void DrawTitles(float nowMs);
void UpdateBeatFlashes(float nowMs, float stepMs);

// The alpha of timed flash / title picture at nowMs, or a negative value when it is not drawn.
float TimedFlashAlpha(float nowMs, std::int32_t centreMs);
float TitleAlpha(float nowMs, std::int32_t centreMs);
