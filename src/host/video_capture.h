// --capture: the show rendered off screen with a fixed time step, streamed into the ffmpeg
// program (H.264, yuv420p) as a video alone; when the run ends, a second ffmpeg pass muxes the
// music in from the frame on which the show started it, cut to the video's length. Frames
// before --from are played but not written, so a part matches the same frames of a full capture.
#pragma once

#include <cstdint>
#include <string>

#include "demo/timeline.h"
#include "host/offscreen_show.h"
#include "host/options.h"

struct CaptureSettings {
    OffscreenSettings frames;
    std::int64_t fromMs = 0;
    std::int64_t toMs = kDefaultCaptureEndMs;
    std::string outputPath;  // absolute
};

// Which frames a capture writes.
struct CapturePlan {
    std::int64_t firstFrame = 0;  // the first frame at or after fromMs
    std::int64_t frameCount = 0;  // (to - from) / 1000 s at the frame rate
};
CapturePlan PlanCapture(const CaptureSettings& settings);

// Seconds from the video's first frame to the frame on which the run started the music;
// negative when the music started before the video, which then cuts it in. A run that ended
// before the music started (musicStartFrame -1) places it at the video's end: silence.
double MusicOffsetSeconds(std::int64_t musicStartFrame, std::int64_t firstFrame,
                          std::int64_t framesWritten, int fps);

// Returns the process exit status; failures are printed. An output that cannot be written is
// named before anything is loaded.
int CaptureVideo(const CaptureSettings& settings);
