// --capture FILE.wav or FILE.flac: the music of the range alone, placed exactly as in a video
// of the same range, without loading or rendering anything.
#pragma once

#include <string>

#include "host/capture/capture_files.h"
#include "host/capture/capture_plan.h"
#include "host/capture/capture_settings.h"

// files is claimed for the output. Returns the capture's exit status; 1 without music.
int CaptureMusicOnly(const CaptureSettings& settings, const std::string& ffmpeg,
                     const CapturePlan& plan, const std::string& music, const CaptureFiles& files);
