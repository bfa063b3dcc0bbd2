// The capture's ffmpeg command lines, with the measurements behind their settings.
#include "host/capture/ffmpeg_commands.h"

#include <cmath>
#include <cstdio>

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return text;
}

// The first pass: raw frames from our pipe into the format's video without sound. Part runs use
// the very same settings, which is what lets their videos be joined without re-encoding. MP4 and
// MOV are written in fragments (output_formats.cpp): a video that the encoder could not finish (a
// full disk, ffmpeg killed) still plays up to its last whole fragment, where a plain MP4 without
// its index at the end would not play at all.
//
// H.264's preset is measured, not guessed: 4 s of routine 5 at 1280x720, 60 fps, CRF 18 (frames
// 100000 to 104000 ms of the show as rgb24 from a file; encoder CPU time, file size, SSIM and
// PSNR against the frames; a busy shared machine, so the times are rough):
//   ultrafast  2.1 s  12.9 MB  SSIM 0.9804  PSNR 43.4 dB
//   superfast  3.9 s   7.9 MB  SSIM 0.9830  PSNR 41.9 dB
//   veryfast   5.2 s   4.8 MB  SSIM 0.9790  PSNR 40.8 dB
//   faster     9.4 s   5.0 MB  SSIM 0.9817  PSNR 41.7 dB
//   fast      12.2 s   5.0 MB  SSIM 0.9828  PSNR 42.0 dB  (the preset before)
//   medium    16.1 s   4.7 MB  SSIM 0.9823  PSNR 42.0 dB
// superfast keeps the quality of fast for a third of the encoder's time, which the renderer
// shares the cores with; the price is a file about 1.6 times as large (about 2 MB a second of
// video). veryfast and faster are smaller but measurably worse at the same CRF.
std::vector<std::string> EncoderCommand(const std::string& ffmpeg, const OffscreenSettings& f,
                                        const OutputFormat& format, const std::string& videoPath) {
    std::vector<std::string> args = {
        ffmpeg,       "-hide_banner",
        "-nostdin",   "-loglevel",
        "error",      "-y",
        "-f",         "rawvideo",
        "-pix_fmt",   "rgb24",
        "-s",         std::to_string(f.width) + "x" + std::to_string(f.height),
        "-framerate", f.rate.FfmpegText(),
        "-i",         "-"};
    args.insert(args.end(), format.videoWords.begin(), format.videoWords.end());
    args.insert(args.end(), format.firstPassWords.begin(), format.firstPassWords.end());
    args.push_back(videoPath);
    return args;
}

std::vector<std::string> VideoInput(const std::string& videoPath) { return {"-i", videoPath}; }
std::vector<std::string> JoinedInput(const std::string& listPath) {
    return {"-f", "concat", "-safe", "0", "-i", listPath};
}

std::vector<std::string> MuxCommand(const std::string& ffmpeg, const OutputFormat& format,
                                    const std::vector<std::string>& videoInput,
                                    const std::string& music, double musicOffsetSeconds,
                                    double durationSeconds, const std::string& outputPath) {
    std::vector<std::string> args = {ffmpeg,      "-hide_banner", "-nostdin",
                                     "-loglevel", "error",        "-y"};
    args.insert(args.end(), videoInput.begin(), videoInput.end());
    const bool video = !videoInput.empty();
    bool primingInDelay = false;
    if (!music.empty()) args.insert(args.end(), {"-i", music});
    if (video) args.insert(args.end(), {"-map", "0:v", "-c:v", "copy"});
    if (!music.empty()) {
        args.insert(args.end(), {"-map", video ? "1:a" : "0:a"});
        args.insert(args.end(), format.audioWords.begin(), format.audioWords.end());
        // The encoder's priming goes into the music's delay where it has one; music that plays
        // from the first frame on keeps the edit list that skips it.
        const double primingSeconds = format.audioPrimingSeconds;
        primingInDelay = primingSeconds > 0.0 && musicOffsetSeconds >= primingSeconds;
        const double placedSeconds = musicOffsetSeconds - (primingInDelay ? primingSeconds : 0.0);
        // At kMuxSampleRate first (our music's own rate: nothing changes), so the offset is a
        // whole number of samples: adelay's milliseconds and atrim's seconds go through a float
        // and a microsecond, a sample or more off over a long show.
        const std::string resampled = "aresample=" + std::to_string(kMuxSampleRate) + ",";
        const long long offsetSamples = std::llround(placedSeconds * kMuxSampleRate);
        if (offsetSamples > 0) {
            args.insert(
                args.end(),
                {"-af", resampled + "adelay=delays=" + std::to_string(offsetSamples) + "S:all=1"});
        } else if (offsetSamples < 0) {
            // Decoded from its start and trimmed, not sought: a seek into an MP3 lands on silence.
            args.insert(args.end(),
                        {"-af", resampled + "atrim=start_sample=" + std::to_string(-offsetSamples) +
                                    ",asetpts=PTS-STARTPTS"});
        }
        args.insert(args.end(), {"-t", Seconds(durationSeconds)});
    }
    args.insert(args.end(), format.finalWords.begin(), format.finalWords.end());
    // No edit list where none is needed: the video's composition offsets may be negative
    // instead (finalWords), and the music's priming lies in its delay.
    if (format.audioPrimingSeconds > 0.0 && (music.empty() || primingInDelay)) {
        args.insert(args.end(), {"-use_editlist", "0"});
    }
    args.push_back(outputPath);
    return args;
}

std::vector<std::string> CommentedCopyCommand(const std::string& ffmpeg,
                                              const std::string& videoPath, const std::string& text,
                                              const std::string& outputPath) {
    return {ffmpeg,      "-hide_banner",    "-nostdin", "-loglevel", "error", "-y",
            "-i",        videoPath,         "-map",     "0:v",       "-c:v",  "copy",
            "-metadata", "comment=" + text, outputPath};
}

std::string ConcatQuoted(const std::string& path) {
    std::string quoted = "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
