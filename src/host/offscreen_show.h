// Plays the show off screen with a fixed time step, through the same UpdateFrame and DrawFrame
// as the window, and hands chosen frames to a consumer: PNG stills (--shot) or a video encoder
// (--capture). Every frame is updated; only the frames handed on are drawn, so the frames before
// the first one wanted cost little more than the clock. Deterministic: show time of frame i is
// exactly i / fps seconds, so the same build gives the same frames. No loading-screen pause; no
// sound device.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct OffscreenSettings {
    int width = 1024;
    int height = 768;
    int fps = 60;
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
};

// Called with the frame index, its show time and its RGB pixels (top row first; none without
// readPixels). Returns false to stop the run.
using FrameConsumer =
    std::function<bool(std::int64_t frame, double showMs, const std::vector<std::uint8_t>& rgb)>;
// Says whether frame (at showMs) should be drawn, read back and handed to the consumer.
using FrameFilter = std::function<bool(std::int64_t frame, double showMs)>;

// The exit status of a run ended by Ctrl-C (or any other request to quit).
constexpr int kInterruptedStatus = 130;

// Opens the hidden window, loads the content and plays frames 0, 1, 2, ... until the consumer
// returns false or the user interrupts; a frame is drawn only when wanted says it is read back.
// Returns a process exit status (0 on success, kInterruptedStatus after an interrupt); failures are
// printed. musicStartFrame, when given, is set to the index of the frame on which the show started
// the music (routine 1's first frame, wanted or not), or -1 when the run ended before it.
int RunOffscreenShow(const OffscreenSettings& settings, const FrameFilter& wanted,
                     const FrameConsumer& consume, std::int64_t* musicStartFrame = nullptr);

// The frame on which an off-screen run at fps starts the music (routine 1's first), found by
// the run's clock alone: nothing is loaded or drawn. -1 when no frame before lastFrame starts it.
std::int64_t MusicStartFrame(int fps, std::int64_t lastFrame);

// --shot: writes outDir/shot_<ms>.png for the first frame at or after each time. The folder is
// made and tried before anything is loaded; a folder that cannot be written is named (status 1).
int WriteStills(const OffscreenSettings& settings, std::vector<std::int64_t> timesMs,
                const std::string& outDir);
