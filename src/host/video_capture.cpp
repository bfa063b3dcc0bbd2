// Streaming off-screen frames into ffmpeg, with a progress line and a clean end on Ctrl-C.
#include "host/video_capture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "assets/warning.h"
#include "demo/timeline.h"
#include "host/program_state.h"
#include "platform/platform.h"

namespace {

constexpr const char* kMusicPath = "data/msx/msx.mp3";

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return text;
}

std::vector<std::string> EncoderCommand(const std::string& ffmpeg, const CaptureSettings& settings,
                                        const CapturePlan& plan, const std::string& music) {
    const OffscreenSettings& f = settings.frames;
    std::vector<std::string> args = {ffmpeg, "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                                     "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                                     std::to_string(f.width) + "x" + std::to_string(f.height),
                                     "-framerate", std::to_string(f.fps), "-i", "-"};
    if (!music.empty()) {
        if (plan.musicOffsetSeconds < 0.0) {
            args.insert(args.end(), {"-ss", Seconds(-plan.musicOffsetSeconds)});
        }
        args.insert(args.end(), {"-i", music, "-map", "0:v", "-map", "1:a", "-c:a", "aac",
                                 "-b:a", "192k"});
        if (plan.musicOffsetSeconds > 0.0) {
            const long delayMs = std::lround(plan.musicOffsetSeconds * 1000.0);
            args.insert(args.end(), {"-af", "adelay=" + std::to_string(delayMs) + ":all=1"});
        }
    }
    const double durationSeconds = static_cast<double>(plan.frameCount) / f.fps;
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "fast", "-crf", "18", "-pix_fmt",
                             "yuv420p", "-t", Seconds(durationSeconds),
                             settings.outputPath});
    return args;
}

}  // namespace

CapturePlan PlanCapture(const CaptureSettings& settings) {
    const std::int64_t fps = settings.frames.fps;
    CapturePlan plan;
    plan.firstFrame = (settings.fromMs * fps + 999) / 1000;
    plan.frameCount = std::max<std::int64_t>(0, ((settings.toMs - settings.fromMs) * fps + 500) / 1000);
    // The music starts on the first frame whose show time lies past routine 1's start.
    const std::int64_t musicFrame = SceneStartTimes[1] * fps / 1000 + 1;
    plan.musicOffsetSeconds = static_cast<double>(musicFrame - plan.firstFrame) / fps;
    return plan;
}

int CaptureVideo(const CaptureSettings& settings) {
    const std::string ffmpeg = platform::FindProgram("ffmpeg");
    if (ffmpeg.empty()) {
        std::fprintf(stderr, "partyplace: --capture needs the ffmpeg program; install the Debian "
                             "package ffmpeg\n");
        return 1;
    }
    const CapturePlan plan = PlanCapture(settings);
    if (plan.frameCount <= 0) {
        std::fprintf(stderr, "partyplace: --to must lie after --from\n");
        return 2;
    }
    std::string music = BaseDirectory + kMusicPath;
    if (!std::filesystem::exists(music)) {
        Warn("music", kMusicPath, "missing; the video has no sound");
        music.clear();
    }
    const std::string log = settings.outputPath + ".ffmpeg.log";
    platform::ChildInput encoder;
    if (!encoder.Start(EncoderCommand(ffmpeg, settings, plan, music), log)) {
        std::fprintf(stderr, "partyplace: could not start %s\n", ffmpeg.c_str());
        return 1;
    }

    std::uint64_t startTicks = 0;  // set by the first written frame: loading is not encoding
    std::uint64_t lastReport = 0;
    std::int64_t written = 0;
    bool encoderFailed = false;
    const std::int64_t lastFrame = plan.firstFrame + plan.frameCount;
    const FrameFilter wanted = [&](std::int64_t frame, double) {
        return frame >= plan.firstFrame && frame < lastFrame;
    };
    const FrameConsumer consume = [&](std::int64_t, double, const std::vector<std::uint8_t>& rgb) {
        if (!encoder.Write(rgb.data(), rgb.size())) {
            encoderFailed = true;
            return false;
        }
        const std::uint64_t now = platform::ReadTicks();
        if (written++ == 0) startTicks = now;
        if (now - lastReport > platform::kTicksPerSecond / 2 || written == plan.frameCount) {
            lastReport = now;
            const double seconds = static_cast<double>(now - startTicks) / platform::kTicksPerSecond;
            const double fps = seconds > 0.0 ? written / seconds : 0.0;
            const double left = fps > 0.0 ? (plan.frameCount - written) / fps : 0.0;
            std::fprintf(stderr, "\rcapture: frame %lld of %lld, %.1f frames/s, %.0f s left   ",
                         static_cast<long long>(written), static_cast<long long>(plan.frameCount),
                         fps, left);
        }
        return written < plan.frameCount;
    };
    const int status = RunOffscreenShow(settings.frames, wanted, consume);
    std::fprintf(stderr, "\n");
    const int encoderStatus = encoder.Finish();
    if (encoderFailed || encoderStatus != 0) {
        std::fprintf(stderr, "partyplace: ffmpeg failed (status %d); its messages are in %s\n",
                     encoderStatus, log.c_str());
        return 1;
    }
    std::error_code ignored;
    std::filesystem::remove(log, ignored);
    if (status == kInterruptedStatus) {
        std::fprintf(stderr, "capture: interrupted; %s holds the %lld frames written\n",
                     settings.outputPath.c_str(), static_cast<long long>(written));
        return status;
    }
    if (status != 0) return status;
    std::printf("%s\n", settings.outputPath.c_str());
    return 0;
}
