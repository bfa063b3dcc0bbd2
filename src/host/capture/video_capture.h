// --capture: the show rendered off screen with a fixed time step, streamed into the ffmpeg
// program (H.264, yuv420p) as a video alone; when the run ends, a second ffmpeg pass muxes the
// music in at its exact start in show time (to the sample), cut to the video's length. Frames
// before --from are played but not written, so a part matches the same frames of a full capture.
// With --jobs N the range is cut into N contiguous parts, each captured by the program run
// again in a process of its own (capture_in_parts.h); with --part K/N only part K is captured,
// for --join to put together with the others (capture_part.h, join_parts.h). Every file made on
// the way lives in the capture's work folder (capture_files.h).
#pragma once

#include "host/capture/capture_settings.h"

// Returns the process exit status; failures are printed. An output that cannot be written, or
// that another capture is writing, is named before anything is loaded. The output appears only
// when complete; a capture that fails keeps the frames it encoded beside it and says where.
int CaptureVideo(const CaptureSettings& settings);
