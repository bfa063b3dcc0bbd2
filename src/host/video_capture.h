// --capture: the show rendered off screen with a fixed time step, streamed into the ffmpeg
// program (H.264, yuv420p) with the music muxed in where the show starts it. Frames before
// --from are played but not written, so a part matches the same frames of a full capture.
#pragma once

#include <cstdint>
#include <string>

#include "host/offscreen_show.h"

struct CaptureSettings {
    OffscreenSettings frames;
    std::int64_t fromMs = 0;
    std::int64_t toMs = 308000;  // the closing scroll ends at 306 s; two seconds more
    std::string outputPath;      // absolute
};

// Which frames a capture writes, and where the music starts in the video.
struct CapturePlan {
    std::int64_t firstFrame = 0;  // the first frame at or after fromMs
    std::int64_t frameCount = 0;  // (to - from) / 1000 s at the frame rate
    // Seconds from the video's start to the music's start (the first frame of the routine that
    // starts it); negative when the video starts after it, and the music is then cut in.
    double musicOffsetSeconds = 0.0;
};
CapturePlan PlanCapture(const CaptureSettings& settings);

// Returns the process exit status; failures are printed.
int CaptureVideo(const CaptureSettings& settings);
