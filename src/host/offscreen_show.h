// Plays the show off screen with a fixed time step, through the same UpdateFrame and DrawFrame
// as the window, and hands chosen frames to a consumer: PNG stills (--shot) or a video encoder
// (--capture). Every frame is updated; only the frames handed on are drawn, so the frames before
// the first one wanted cost little more than the clock. Deterministic: show time of frame i is
// exactly i * D / N seconds at the rate N/D, so the same build gives the same frames. No
// loading-screen pause; no sound device.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "assets/texture_filter.h"
#include "demo/demo_clock.h"
#include "host/frame_rate.h"

struct OffscreenSettings {
    int width = 1024;
    int height = 768;
    FrameRate rate;      // the fixed step: frame k at k * rate.den / rate.num s
    bool stats = false;  // print load times, per-routine render times and read-back time at the end
    // False: the frames wanted are drawn but not read back, and the consumer gets no pixels;
    // for timing the drawing alone.
    bool readPixels = true;
    // With stats: before the first frame, time this many frames of nothing but the clear, each
    // finished like a drawn frame; their median is the floor each routine's median is set against.
    int floorFrames = 0;
    // With stats: count the fragments each drawn frame lets through the depth test, and print
    // them per routine and band pixel.
    bool countFragments = false;
    // Draw the frames nobody reads back as well. The show never needs it: the tests compare such
    // a run with the usual one.
    bool drawEveryFrame = false;
    // Keep two frames' read-backs in flight, so that the driver renders the next frame while the
    // last one is copied out; the consumer still gets every frame in order. Captures do; stills
    // cannot, since which frame they want next depends on the frames already handed on.
    bool readAhead = false;
    // --supersample: each frame drawn at this many times the size in each direction (a picture
    // exactly as a run of that size draws it) and handed on reduced by an area filter (1: off).
    int supersample = 1;
    // --motion-blur and --shutter: each frame handed on is the mean of this many pictures (1:
    // off), each the show updated to its own time over a shutter of this fraction of a frame that
    // closes at the frame's time (StepClockToSubFrame in offscreen_show.cpp).
    int motionBlur = 1;
    double shutter = 0.5;
    TextureFilter textureFilter = TextureFilter::Bilinear;  // --filter
    int msaa = 0;  // --msaa: samples per pixel of the off-screen target (0: one)
};

// Called with the frame index, its show time and its RGB pixels at the run's size (top row first;
// none without readPixels). Returns false to stop the run.
using FrameConsumer =
    std::function<bool(std::int64_t frame, double showMs, const std::vector<std::uint8_t>& rgb)>;
// Says whether frame (at showMs) should be drawn, read back and handed to the consumer.
using FrameFilter = std::function<bool(std::int64_t frame, double showMs)>;

// Gives clock frame's exact show time at rate and returns it in ms. The one place an off-screen
// run's show time is computed, from the frame index alone, so nothing accumulates over a run.
double StepClockToFrame(DemoClock& clock, std::int64_t frame, const FrameRate& rate);

// The exit status of a run ended by Ctrl-C (or any other request to quit).
constexpr int kInterruptedStatus = 130;

// Opens the hidden window, loads the content and plays frames 0, 1, 2, ... until the consumer
// returns false or the user interrupts; a frame is drawn only when wanted says it is read back.
// Returns a process exit status (0 on success, kInterruptedStatus after an interrupt); failures are
// printed. musicStartFrame, when given, is set to the index of the frame on which the show started
// the music (routine 1's first frame, wanted or not), or -1 when the run ended before it.
int RunOffscreenShow(const OffscreenSettings& settings, const FrameFilter& wanted,
                     const FrameConsumer& consume, std::int64_t* musicStartFrame = nullptr);

// --shot: writes outDir/shot_<ms>.png for the first frame at or after each time. The folder is
// made and tried before anything is loaded; a folder that cannot be written is named (status 1).
int WriteStills(const OffscreenSettings& settings, std::vector<std::int64_t> timesMs,
                const std::string& outDir);
