// The second pass of a capture whose frames are encoded: the music added, the output renamed
// into place, and the last words; what was made is kept when it fails.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/capture/capture_files.h"
#include "host/capture/capture_plan.h"
#include "host/capture/capture_settings.h"
#include "host/capture/encode_frames.h"

// Keeps the frames of a capture whose second pass failed, without sound.
using KeepWithoutSound = std::function<void()>;

// videoInput holds `written` frames from the plan's first. The output is written in the work
// folder and renamed into place; when that fails, the frames are kept without sound and the
// status is 1. Returns the capture's exit status.
int FinishCapture(const CaptureSettings& settings, const std::string& ffmpeg,
                  const CapturePlan& plan, const std::vector<std::string>& videoInput,
                  const std::string& music, const EncodedRun& run, const CaptureFiles& files,
                  const KeepWithoutSound& keepFrames);
