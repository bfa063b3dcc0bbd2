// The show's program-wide values, in one object, Demo: the display mode, the surface the show
// draws on and the scale from the 1024x768 layout to it, the program's folder, the music stream and
// whether it has started, the beat flash state, the title rectangles, the show clock and the load
// times. The content itself (textures, sequences, scenes, camera sets) is in demo/content.h.
// Lifecycle: the host sets the mode, the scale, the folder and the stream before content loads,
// and resizes the surface whenever its window reports another size; LoadContent starts the clock;
// every frame moves the clock and the beat state on. ResetDemoState puts every value back as the
// program starts (tests call it before they set what they need); it frees nothing, so the stream
// stays the host's to close.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "demo/demo_clock.h"
#include "demo/overlays.h"
#include "demo/show_stats.h"
#include "demo/show_timeline.h"
#include "platform/platform.h"

// The size of the surface the show draws on, in pixels. Width and height enter arithmetic as
// unsigned values.
struct SurfaceSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// sx = width / 1024, sy = height / 768 of the surface: all 2D layout is authored for 1024x768 and
// multiplied by these; pixel positions are truncated toward zero.
struct ScreenScaleFactors {
    float sx = 0.0f;
    float sy = 0.0f;
};

// The music, opened in the folder the program was started in, before the mode dialog.
inline constexpr const char* kMusicPath = "data/msx/msx.mp3";

struct DemoState {
    // Set by the host (mode dialog, --mode, an off-screen run's size) before the window opens;
    // all four values are 0 until then. The host opens the window with it; ComputeScreenScale
    // makes it the surface's size.
    platform::VideoMode DisplayMode;
    // The display mode's size, set with the scale by ComputeScreenScale; a window that reports
    // another size (resized, maximised, tiled; fullscreen where the display did not switch)
    // sets its own through ResizeSurface. Read by everything that draws.
    SurfaceSize Surface;
    // Set with Surface; read by the letterbox band, the titles and the loading screen's progress
    // picture.
    ScreenScaleFactors ScreenScale;
    // The program's folder, ending with its separator: set by the host at start; LoadContent
    // enters it before every file, the video capture finds the music through it.
    std::string BaseDirectory;
    // Opened and closed by the host; null when the file or the sound device is missing.
    platform::Music* MusicStream = nullptr;
    // Set by routine 1 when it starts the music on its first frame; an off-screen run reads it
    // to find the frame the music starts on.
    bool MusicStarted = false;
    // Per beat window, the show time since its last beat (UpdateBeatFlashes).
    std::array<float, kBeatWindowCount> BeatAccumulators{};
    // Triggered by the beats and decayed in every frame's update, drawn in its draw.
    Flash BeatFlash;
    // The table's rectangles, authored for 1024x768, scaled to the surface's pixels with it.
    std::array<TitleRect, kTitleCount> TitleRects = kAuthoredTitleRects;
    // Started by LoadContent after the last file, stepped by UpdateFrame; an off-screen run
    // replaces its tick source before loading.
    DemoClock ShowClock{};
    // Filled by LoadContent; printed by the host with --stats.
    LoadTimes ContentLoadTimes;
};

extern DemoState Demo;

// The whole surface's size, which the full-surface 2D passes cover.
inline float SurfaceWidth() { return static_cast<float>(Demo.Surface.width); }
inline float SurfaceHeight() { return static_cast<float>(Demo.Surface.height); }

void ResetDemoState();

// Makes the surface the display mode's size, and derives Demo.ScreenScale and the title
// rectangles from it: sx by multiplying with 1/1024, sy by dividing by 768.
void ComputeScreenScale();
// The show draws on a surface of this size from now on, laid out as for a display mode of that
// size. A zero side (a minimised window) changes nothing.
void ResizeSurface(int width, int height);
