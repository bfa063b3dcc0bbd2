// The first pass of a capture in one process: the show played off screen and the plan's frames
// streamed into an encoder, with progress on the terminal or, for a part run, on its status
// channel.
#pragma once

#include <cstdint>
#include <string>

#include "host/capture/capture_plan.h"
#include "host/capture/capture_settings.h"

// What one process's run of the show wrote into its encoder.
struct EncodedRun {
    int status = 0;  // of RunOffscreenShow, or 1 when the encoder failed
    std::int64_t written = 0;
    std::int64_t musicStartFrame = -1;
};

// Plays the show and streams the plan's frames into an encoder writing videoPath. Progress goes
// to the terminal, or for a part run to its status. Failures are printed; the video is left as
// it is, for the caller to keep what a player can read of it.
EncodedRun EncodeFrames(const CaptureSettings& settings, const std::string& ffmpeg,
                        const CapturePlan& plan, const std::string& videoPath);

// What a part run tells the run that started it: frames written so far and the music's start
// frame (-1 until the show started it), a line at a time; the last line counts.
void WritePartStatus(const std::string& path, std::int64_t written, std::int64_t musicStartFrame);
// False while nothing was reported; the caller keeps what it read before.
bool ReadPartStatus(const std::string& line, std::int64_t& written, std::int64_t& musicStartFrame);
