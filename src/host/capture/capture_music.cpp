// The music of a capture's range, written alone.
#include "host/capture/capture_music.h"

#include <cstdio>

#include "host/capture/encode_frames.h"
#include "host/capture/finish_capture.h"

int CaptureMusicOnly(const CaptureSettings& settings, const std::string& ffmpeg,
                     const CapturePlan& plan, const std::string& music, const CaptureFiles& files) {
    if (music.empty()) {
        std::fprintf(stderr, "partyplace: no music to write into %s\n",
                     settings.outputPath.c_str());
        return 1;
    }
    // What a run of these frames would report: all written. The music is placed at its own show
    // time, as for a video.
    EncodedRun run;
    run.written = plan.frameCount;
    return FinishCapture(settings, ffmpeg, plan, {}, music, run, files, [] {});
}
