// --bench: how long each scene routine's frames take to render, against a frame with nothing in
// it, both measured in the same process. An off-screen run with a fixed time step (the stills'
// run): every frame of the show is updated, and an even sample of each routine's frames is drawn,
// finished (glFinish) and timed; nothing is read back or written. The report is --stats' own:
// load times, the renderer, the empty frame, and per routine the frames drawn with their median,
// 99th percentile, median in multiples of the empty frame's and fragments per band pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "host/offscreen_show.h"

// Frames drawn of each routine (all of them, for a routine with fewer), and empty frames timed.
// Enough for a 99th percentile to stand on a few frames, not on one.
constexpr int kBenchFramesPerRoutine = 300;
constexpr int kBenchEmptyFrames = 300;

// The frames a bench run draws, ascending. Frame i shows rate.FrameMs(i); a routine's frames
// are those that show a time after its start, up to the next routine's start (the last routine's:
// up to kShowEndMs, where the closing scroll stops). Of n such frames, a routine gets
// min(n, framesPerRoutine) frames, spread evenly: the frame in the middle of each equal share.
std::vector<std::int64_t> BenchFrames(const FrameRate& rate, int framesPerRoutine);

// Runs the bench at settings' size and frame rate; returns the process exit status.
int RunBench(OffscreenSettings settings);
