// The 2D passes laid over every frame, timed by show time: 14 white flashes around fixed
// moments, 5 titles cut into the frame through a mask, and beat flashes that fire about every
// 370 ms inside six windows of the show. Their state (the beat accumulators and the flash) is in
// Demo (demo/demo_state.h).
#pragma once

#include <array>
#include <cstdint>

// A white full-band flash that decays each frame. One instance, Demo.BeatFlash.
class Flash {
  public:
    float alpha = 0.0f;

    void Trigger();
    // Lowers alpha by decay (not below 0), then draws the flash quad over (0, 0)-(width, height)
    // additively. Restores no state.
    void Draw(std::uint32_t width, std::uint32_t height, float decay);
};

struct BeatWindow {
    float afterMs;  // the window is open strictly between these two show times
    float beforeMs;
};

constexpr int kFlashCount = 14;
constexpr int kTitleCount = 5;
constexpr int kBeatWindowCount = 6;
constexpr float kBeatPeriodMs = 370.0f;

extern const std::array<std::int32_t, kFlashCount> FlashCentreTimes;
extern const std::array<std::int32_t, kTitleCount> TitleCentreTimes;
extern const std::array<BeatWindow, kBeatWindowCount> BeatWindows;

void DrawTimedFlashes(float nowMs);
void DrawTitles(float nowMs);
void UpdateBeatFlashes(float nowMs, float stepMs);

// The alpha of timed flash / title picture at nowMs, or a negative value when it is not drawn.
float TimedFlashAlpha(float nowMs, std::int32_t centreMs);
float TitleAlpha(float nowMs, std::int32_t centreMs);
