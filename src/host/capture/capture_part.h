// --capture OUT --part K/N: one part of a capture shared by several machines. Part K of the same
// cut that --jobs makes, so runs anywhere agree; its video alone, with its record
// (part_record.h) as the container's comment, written into OUT when complete, for --join.
#pragma once

#include <string>

#include "host/capture/capture_plan.h"
#include "host/capture/capture_settings.h"

// Renders the part of the plan that settings.partNumber and partCount name. Returns the exit
// status: 2 when the plan has fewer frames than parts; a part cut short or failed is kept beside
// OUT as OUT.video.mp4 without a record, since --join needs every frame of every part.
int CapturePart(const CaptureSettings& settings, const std::string& ffmpeg,
                const CapturePlan& plan);
