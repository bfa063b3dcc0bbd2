// Streaming off-screen frames into ffmpeg, with a progress line and a clean end on Ctrl-C; then
// the music muxed in from the frame where the run started it.
#include "host/video_capture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "assets/warning.h"
#include "demo/demo_state.h"
#include "platform/platform.h"

namespace {

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return text;
}

// The first pass: raw frames from our pipe into an H.264 video without sound.
std::vector<std::string> EncoderCommand(const std::string& ffmpeg, const OffscreenSettings& f,
                                        const std::string& videoPath) {
    return {ffmpeg,       "-hide_banner",
            "-nostdin",   "-loglevel",
            "error",      "-y",
            "-f",         "rawvideo",
            "-pix_fmt",   "rgb24",
            "-s",         std::to_string(f.width) + "x" + std::to_string(f.height),
            "-framerate", std::to_string(f.fps),
            "-i",         "-",
            "-c:v",       "libx264",
            "-preset",    "fast",
            "-crf",       "18",
            "-pix_fmt",   "yuv420p",
            videoPath};
}

// The second pass: the video copied as it is, the music delayed (or cut in) to its start and
// ended with the video's last frame.
std::vector<std::string> MuxCommand(const std::string& ffmpeg, const std::string& videoPath,
                                    const std::string& music, double musicOffsetSeconds,
                                    double durationSeconds, const std::string& outputPath) {
    std::vector<std::string> args = {ffmpeg, "-hide_banner", "-nostdin", "-loglevel", "error",
                                     "-y",   "-i",           videoPath,  "-i",        music,
                                     "-map", "0:v",          "-map",     "1:a",       "-c:v",
                                     "copy", "-c:a",         "aac",      "-b:a",      "192k"};
    if (musicOffsetSeconds > 0.0) {
        const long delayMs = std::lround(musicOffsetSeconds * 1000.0);
        args.insert(args.end(), {"-af", "adelay=" + std::to_string(delayMs) + ":all=1"});
    } else if (musicOffsetSeconds < 0.0) {
        // Decoded from its start and trimmed, not sought: a seek into an MP3 lands on silence.
        args.insert(args.end(), {"-af", "atrim=start=" + Seconds(-musicOffsetSeconds) +
                                            ",asetpts=PTS-STARTPTS"});
    }
    args.insert(args.end(), {"-t", Seconds(durationSeconds), outputPath});
    return args;
}

// Makes the output's folder and tries the file, so that a capture that could not be saved
// fails before the content loads. False after naming the file and the reason.
bool OutputWritable(const std::string& outputPath) {
    std::string problem =
        platform::PrepareOutputFolder(std::filesystem::path(outputPath).parent_path().string());
    if (problem.empty()) problem = platform::ProbeOutputFile(outputPath);
    if (problem.empty()) return true;
    std::fprintf(stderr, "partyplace: cannot write %s: %s\n", outputPath.c_str(), problem.c_str());
    return false;
}

}  // namespace

CapturePlan PlanCapture(const CaptureSettings& settings) {
    const std::int64_t fps = settings.frames.fps;
    CapturePlan plan;
    plan.firstFrame = (settings.fromMs * fps + 999) / 1000;
    plan.frameCount =
        std::max<std::int64_t>(0, ((settings.toMs - settings.fromMs) * fps + 500) / 1000);
    return plan;
}

double MusicOffsetSeconds(std::int64_t musicStartFrame, std::int64_t firstFrame,
                          std::int64_t framesWritten, int fps) {
    const std::int64_t startFrame =
        musicStartFrame >= 0 ? musicStartFrame : firstFrame + framesWritten;
    return static_cast<double>(startFrame - firstFrame) / fps;
}

int CaptureVideo(const CaptureSettings& settings) {
    const std::string ffmpeg = platform::FindProgram("ffmpeg");
    if (ffmpeg.empty()) {
        std::fprintf(stderr,
                     "partyplace: --capture needs the ffmpeg program; install the Debian "
                     "package ffmpeg\n");
        return 1;
    }
    const CapturePlan plan = PlanCapture(settings);
    if (plan.frameCount <= 0) {
        std::fprintf(stderr, "partyplace: --to must lie after --from\n");
        return 2;
    }
    if (!OutputWritable(settings.outputPath)) return 1;
    std::string music = Demo.BaseDirectory + kMusicPath;
    if (!std::filesystem::exists(music)) {
        Warn("music", kMusicPath, "missing; the video has no sound");
        music.clear();
    }
    const std::string log = settings.outputPath + ".ffmpeg.log";
    // With music, the frames go into a video beside the output, muxed with it when the run ends.
    const std::string videoPath =
        music.empty() ? settings.outputPath : settings.outputPath + ".video.mp4";
    platform::ChildInput encoder;
    if (!encoder.Start(EncoderCommand(ffmpeg, settings.frames, videoPath), log)) {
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
            const double seconds =
                static_cast<double>(now - startTicks) / platform::kTicksPerSecond;
            const double fps = seconds > 0.0 ? written / seconds : 0.0;
            const double left = fps > 0.0 ? (plan.frameCount - written) / fps : 0.0;
            std::fprintf(stderr, "\rcapture: frame %lld of %lld, %.1f frames/s, %.0f s left   ",
                         static_cast<long long>(written), static_cast<long long>(plan.frameCount),
                         fps, left);
        }
        return written < plan.frameCount;
    };
    std::int64_t musicStartFrame = -1;
    const int status = RunOffscreenShow(settings.frames, wanted, consume, &musicStartFrame);
    std::fprintf(stderr, "\n");
    const int encoderStatus = encoder.Finish();
    std::error_code ignored;
    if (status != 0 && (status != kInterruptedStatus || written == 0)) {
        // Nothing worth keeping: the run failed (and said why) or stopped before its first frame.
        std::filesystem::remove(videoPath, ignored);
        std::filesystem::remove(log, ignored);
        if (status == kInterruptedStatus) {
            std::fprintf(stderr, "capture: interrupted before the first frame; nothing written\n");
        }
        return status;
    }
    if (encoderFailed || encoderStatus != 0) {
        std::fprintf(stderr, "partyplace: ffmpeg failed (status %d); its messages are in %s\n",
                     encoderStatus, log.c_str());
        return 1;
    }
    if (!music.empty()) {
        // The audio ends with the last frame written, also when the run was interrupted.
        const int fps = settings.frames.fps;
        const double offsetSeconds =
            MusicOffsetSeconds(musicStartFrame, plan.firstFrame, written, fps);
        const int muxStatus = platform::RunProgram(
            MuxCommand(ffmpeg, videoPath, music, offsetSeconds, static_cast<double>(written) / fps,
                       settings.outputPath),
            log);
        if (muxStatus != 0) {
            std::fprintf(stderr,
                         "partyplace: ffmpeg failed to add the music (status %d); its messages are "
                         "in %s, the video without sound is %s\n",
                         muxStatus, log.c_str(), videoPath.c_str());
            return 1;
        }
        std::filesystem::remove(videoPath, ignored);
    }
    std::filesystem::remove(log, ignored);
    if (status == kInterruptedStatus) {
        std::fprintf(stderr, "capture: interrupted; %s holds the %lld frames written\n",
                     settings.outputPath.c_str(), static_cast<long long>(written));
        return status;
    }
    std::printf("%s\n", settings.outputPath.c_str());
    return 0;
}
