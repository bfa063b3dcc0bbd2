// --capture: the show rendered off screen with a fixed time step, streamed into the ffmpeg
// program (H.264, yuv420p) as a video alone; when the run ends, a second ffmpeg pass muxes the
// music in from the frame on which the show started it, cut to the video's length. Frames
// before --from are played but not written, so a part matches the same frames of a full capture.
// With --jobs N the range is cut into N contiguous parts, each captured by the program run
// again in a process of its own (a part run); the parts, fresh encodes with the same settings,
// are joined without re-encoding by ffmpeg's concat demuxer in the music pass. Every file made
// on the way lives in the capture's work folder (host/capture_files.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo/timeline.h"
#include "host/offscreen_show.h"
#include "host/options.h"

struct CaptureSettings {
    OffscreenSettings frames;
    std::int64_t fromMs = 0;
    std::int64_t toMs = kDefaultCaptureEndMs;
    std::string outputPath;  // absolute
    int crf = 18;            // x264's constant quality; 0 is lossless
    int jobs = 0;            // processes; 0 chooses (DefaultCaptureJobs)
    // A part run: exactly these frames, the video alone into outputPath, no progress line; the
    // frames written and the music's start frame go into partStatusPath as they change (a file,
    // or /dev/fd/3, the pipe of the run that started it). It ends with the process partParentPid
    // (0: with none).
    std::int64_t partFirstFrame = -1;  // -1: not a part run
    std::int64_t partFrameCount = 0;
    std::string partStatusPath;
    int partParentPid = 0;
};

// Which frames a capture writes.
struct CapturePlan {
    std::int64_t firstFrame = 0;  // the first frame at or after fromMs
    std::int64_t frameCount = 0;  // (to - from) / 1000 s at the frame rate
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
int DefaultCaptureJobs(std::int64_t frameCount, int fps, int cores);

// Seconds from the video's first frame to the frame on which the run started the music;
// negative when the music started before the video, which then cuts it in. A run that ended
// before the music started (musicStartFrame -1) places it at the video's end: silence.
double MusicOffsetSeconds(std::int64_t musicStartFrame, std::int64_t firstFrame,
                          std::int64_t framesWritten, int fps);

// Returns the process exit status; failures are printed. An output that cannot be written, or
// that another capture is writing, is named before anything is loaded. The output appears only
// when complete; a capture that fails keeps the frames it encoded beside it and says where.
int CaptureVideo(const CaptureSettings& settings);
