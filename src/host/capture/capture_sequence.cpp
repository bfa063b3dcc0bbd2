// The PNG frame sequence of a capture and the music beside it.
#include "host/capture/capture_sequence.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "assets/picture_writer.h"
#include "host/capture/capture_report.h"
#include "host/capture/finish_capture.h"
#include "host/capture/output_formats.h"

namespace {

// Says which frames lie in place, for a capture that ends before its music is written.
void ReportFramesKept(const CaptureSettings& settings, const CapturePlan& plan,
                      std::int64_t written) {
    // With no frame written, the second name below would carry the number before the first
    // frame's, so nothing is said.
    if (written == 0) return;
    std::fprintf(stderr, "capture: the %lld frames written stay: %s to %s\n",
                 static_cast<long long>(written),
                 SequenceFramePath(settings.outputPath, plan.firstFrame).c_str(),
                 SequenceFramePath(settings.outputPath, plan.firstFrame + written - 1).c_str());
}

}  // namespace

int CaptureFrameSequence(const CaptureSettings& settings, const std::string& ffmpeg,
                         const CapturePlan& plan, const std::string& music,
                         const CaptureFiles& files) {
    EncodedRun run;
    bool writeFailed = false;
    // One name serves for each frame, because the rename takes the finished picture away before
    // the next one is saved. Only the rename gives a picture its numbered name.
    const std::string pending = files.WorkPath("frame.png");
    ProgressLine progress(plan.frameCount);
    // One past the end: from frame 100 with a count of 50, frames 100 to 149 pass the filter.
    const std::int64_t lastFrame = plan.firstFrame + plan.frameCount;
    const FrameFilter wanted = [&](std::int64_t frame, double) {
        return frame >= plan.firstFrame && frame < lastFrame;
    };
    const FrameConsumer consume = [&](std::int64_t frame, double,
                                      const std::vector<std::uint8_t>& rgb) {
        const std::string path = SequenceFramePath(settings.outputPath, frame);
        std::error_code error;
        if (SavePicture(pending, rgb, settings.frames.width, settings.frames.height)) {
            std::filesystem::rename(pending, path, error);
        } else {
            // SavePicture tells only success or failure, so a general I/O error fills in and both
            // steps share the report below.
            error = std::make_error_code(std::errc::io_error);
        }
        if (error) {
            std::fprintf(stderr, "\npartyplace: could not write %s: %s\n", path.c_str(),
                         error.message().c_str());
            // The flag carries the failure past the end of the show, whose own status need not
            // show that the consumer gave up.
            writeFailed = true;
            return false;
        }
        ++run.written;
        progress.Show(run.written);
        return run.written < plan.frameCount;
    };
    OffscreenSettings frames = settings.frames;
    frames.readAhead = true;
    run.status = RunOffscreenShow(frames, wanted, consume, &run.musicStartFrame);
    std::fprintf(stderr, "\n");
    // An interrupted run is no failure here: it goes on to get music for the frames it has.
    if (writeFailed || (run.status != 0 && run.status != kInterruptedStatus)) {
        ReportFramesKept(settings, plan, run.written);
        return writeFailed ? 1 : run.status;
    }
    if (run.written == 0) {
        std::fprintf(stderr, "capture: interrupted before the first frame; nothing written\n");
        return run.status;
    }
    if (music.empty()) {
        std::printf("%s\n", settings.outputPath.c_str());
        return run.status;
    }
    // The empty video input makes MuxCommand map the music alone. The callback runs only if that
    // pass or its publishing fails.
    return FinishCapture(settings, ffmpeg, plan, {}, music, run, files,
                         [&] { ReportFramesKept(settings, plan, run.written); });
}
