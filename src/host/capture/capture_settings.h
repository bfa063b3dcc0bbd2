// What one --capture is asked to do: the frames, the range of the show, the output and its
// format, and for a part run the frames it renders and where it reports.
#pragma once

#include <cstdint>
#include <string>

#include "host/capture/output_formats.h"
#include "host/offscreen_show.h"
#include "host/options.h"

struct CaptureSettings {
    OffscreenSettings frames;
    std::int64_t fromMs = 0;
    std::int64_t toMs = kDefaultCaptureEndMs;
    std::string outputPath;  // absolute; a frame sequence's pattern
    OutputFormat format;     // ChooseOutputFormat's for outputPath and the options
    int jobs = 0;            // processes; 0 chooses (DefaultCaptureJobs)
    // --part K/N: only part partNumber of partCount of the range, without sound, its record in
    // the output for --join (part_record.h). 0 of 0: the whole capture.
    int partNumber = 0;
    int partCount = 0;
    // A part run: exactly these frames, the video alone into outputPath, no progress line; the
    // frames written and the music's start frame go into partStatusPath as they change (a file,
    // or /dev/fd/3, the pipe of the run that started it). It ends with the process partParentPid
    // (0: with none).
    std::int64_t partFirstFrame = -1;  // -1: not a part run
    std::int64_t partFrameCount = 0;
    std::string partStatusPath;
    int partParentPid = 0;
};
