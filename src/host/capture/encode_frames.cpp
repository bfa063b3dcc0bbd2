// Off-screen frames streamed into the encoder.
#include "host/capture/encode_frames.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/capture/capture_report.h"
#include "host/capture/ffmpeg_commands.h"
#include "platform/platform.h"

// Each call opens the path anew and truncates it, so an ordinary file holds just the latest
// report. "120 -1" says 120 frames written and no music start known.
void WritePartStatus(const std::string& path, std::int64_t written, std::int64_t musicStartFrame) {
    std::ofstream(path, std::ios::trunc) << written << ' ' << musicStartFrame << '\n';
}

// Both numbers are read into locals first, so a line with only "120" returns false and leaves the
// caller's values alone.
bool ReadPartStatus(const std::string& line, std::int64_t& written, std::int64_t& musicStartFrame) {
    std::istringstream text(line);
    std::int64_t w = 0;
    std::int64_t m = 0;
    if (!(text >> w >> m)) return false;
    written = w;
    musicStartFrame = m;
    return true;
}

EncodedRun EncodeFrames(const CaptureSettings& settings, const std::string& ffmpeg,
                        const CapturePlan& plan, const std::string& videoPath) {
    EncodedRun run;
    platform::ChildInput encoder;
    if (!encoder.Start(EncoderCommand(ffmpeg, settings.frames, settings.format, videoPath))) {
        std::fprintf(stderr, "partyplace: could not start %s\n", ffmpeg.c_str());
        run.status = 1;
        return run;
    }
    const bool partRun = !settings.partStatusPath.empty();
    ProgressLine progress(plan.frameCount);
    std::uint64_t lastStatus = 0;
    bool encoderFailed = false;
    const std::int64_t lastFrame = plan.firstFrame + plan.frameCount;
    const FrameFilter wanted = [&](std::int64_t frame, double) {
        return frame >= plan.firstFrame && frame < lastFrame;
    };
    const FrameConsumer consume = [&](std::int64_t, double, const std::vector<std::uint8_t>& rgb) {
        // A frame the encoder did not take is not counted, and the show is told to stop. The
        // reason is printed later, from the encoder's output.
        if (!encoder.Write(rgb.data(), rgb.size())) {
            encoderFailed = true;
            return false;
        }
        ++run.written;
        if (!partRun) {
            progress.Show(run.written);
        } else if (platform::ReadTicks() - lastStatus > platform::kTicksPerSecond / 4) {
            lastStatus = platform::ReadTicks();
            WritePartStatus(settings.partStatusPath, run.written, run.musicStartFrame);
        }
        return run.written < plan.frameCount;
    };
    OffscreenSettings frames = settings.frames;
    frames.readAhead = true;
    run.status = RunOffscreenShow(frames, wanted, consume, &run.musicStartFrame);
    if (!partRun) std::fprintf(stderr, "\n");
    // Finish comes even after good writes, since an encoder can still fail while completing its
    // file.
    const int encoderStatus = encoder.Finish();
    const bool ranOn = run.status == 0 || run.status == kInterruptedStatus;
    // When the show itself failed, its status stands and the encoder's is not reported over it. An
    // interrupted run with a sound encoder keeps kInterruptedStatus.
    if (ranOn && (encoderFailed || encoderStatus != 0)) {
        ReportProgramFailure("ffmpeg failed while encoding the frames into " + videoPath,
                             encoderStatus, encoder.Output());
        run.status = 1;
    }
    if (partRun) WritePartStatus(settings.partStatusPath, run.written, run.musicStartFrame);
    return run;
}
