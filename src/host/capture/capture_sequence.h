// --capture DIR/NAME_%06d.png: the frames written one by one as PNG files with the bytes of
// --shot's stills, numbered by show frame, and the music of the range beside them as
// DIR/NAME.wav, starting with the first frame written.
#pragma once

#include <string>

#include "host/capture/capture_files.h"
#include "host/capture/capture_plan.h"
#include "host/capture/capture_settings.h"

// files is claimed for the music's file. Each frame is written in the work folder and renamed
// into place, so a frame's name never holds half a picture; the frames written stay whatever
// fails later. Returns the capture's exit status.
int CaptureFrameSequence(const CaptureSettings& settings, const std::string& ffmpeg,
                         const CapturePlan& plan, const std::string& music,
                         const CaptureFiles& files);
