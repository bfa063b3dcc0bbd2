// The music pass and the output put into place.
#include "host/capture/finish_capture.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/capture/capture_report.h"
#include "host/capture/ffmpeg_commands.h"
#include "platform/platform.h"

namespace {

// The last words of a capture whose file is complete: its path (a frame sequence's pattern, then
// its music's file), or for an interrupted run how many frames it holds. Returns the capture's
// exit status.
int ReportCapturedFile(const CaptureSettings& settings, const CaptureFiles& files,
                       const EncodedRun& run) {
    const bool beside = files.OutputPath() != settings.outputPath;
    if (run.status == kInterruptedStatus) {
        std::fprintf(stderr, "capture: interrupted; %s holds the %lld frames written\n",
                     settings.outputPath.c_str(), static_cast<long long>(run.written));
        return run.status;
    }
    std::printf("%s\n", settings.outputPath.c_str());
    if (beside) std::printf("%s\n", files.OutputPath().c_str());
    return 0;
}

}  // namespace

int FinishCapture(const CaptureSettings& settings, const std::string& ffmpeg,
                  const CapturePlan& plan, const std::vector<std::string>& videoInput,
                  const std::string& music, const EncodedRun& run, const CaptureFiles& files,
                  const KeepWithoutSound& keepFrames) {
    const FrameRate& rate = settings.frames.rate;
    // The audio ends with the last frame written, also when the run was interrupted.
    std::string output;
    const int muxStatus =
        platform::RunProgram(MuxCommand(ffmpeg, settings.format, videoInput, music,
                                        MusicOffsetSeconds(plan.firstFrame, rate),
                                        rate.FrameSeconds(run.written), files.PendingOutput()),
                             &output);
    if (muxStatus == 0 && files.PublishOutput()) return ReportCapturedFile(settings, files, run);
    if (muxStatus != 0) {
        ReportProgramFailure(music.empty() ? "ffmpeg failed to write " + files.PendingOutput()
                                           : std::string("ffmpeg failed to add the music"),
                             muxStatus, output);
        std::error_code ignored;
        if (std::filesystem::remove(files.PendingOutput(), ignored)) {
            std::fprintf(stderr, "capture: removed the unfinished %s\n",
                         files.PendingOutput().c_str());
        }
    }
    keepFrames();
    return 1;
}
