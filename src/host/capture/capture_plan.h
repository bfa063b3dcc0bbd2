// Which frames a capture writes, how they are cut into parts for several processes, and where
// the music starts among them.
#pragma once

#include <cstdint>
#include <vector>

#include "host/capture/capture_settings.h"

struct CapturePlan {
    std::int64_t firstFrame = 0;  // the first frame at or after fromMs
    std::int64_t frameCount = 0;  // the frames whose show times lie in [fromMs, toMs)
};
CapturePlan PlanCapture(const CaptureSettings& settings);

// The plan cut into at most jobs contiguous parts, in order, none empty, sizes differing by at
// most one frame.
std::vector<CapturePlan> SplitCapture(const CapturePlan& plan, int jobs);

// Processes for a capture of frameCount frames when --jobs is not given: one per core, as long
// as every part gets at least kMinPartSeconds of video; 1 on one core. A part run loads all the
// content and plays the show up to its first frame before it writes one, which a short part
// does not win back.
constexpr int kMinPartSeconds = 20;
int DefaultCaptureJobs(std::int64_t frameCount, const FrameRate& rate, int cores);

// Seconds from the video's first frame to the music's start (kMusicStartMs), both exact show
// times, so the sound lies where the show's time puts it however the frames fall around it;
// negative when the music started before the video, which then cuts it in. A video that ends
// before the music starts holds none of it.
double MusicOffsetSeconds(std::int64_t firstFrame, const FrameRate& rate);
