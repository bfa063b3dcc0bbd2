// A capture shared by several processes: the program started again once per part (a part run),
// all side by side, watched here; their videos, fresh encodes with the same settings, joined
// without re-encoding by ffmpeg's concat demuxer in the music pass.
#pragma once

#include <string>
#include <vector>

#include "host/capture/capture_files.h"
#include "host/capture/capture_plan.h"
#include "host/capture/capture_settings.h"

// Runs the parts side by side, then joins the frames written from the plan's first on (all, or
// up to the first part cut short by Ctrl-C) and adds the music. Returns the exit status.
int CaptureInParts(const CaptureSettings& settings, const std::string& ffmpeg,
                   const CapturePlan& plan, const std::string& music,
                   const std::vector<CapturePlan>& plans, const CaptureFiles& files);
