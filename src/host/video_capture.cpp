// Streaming off-screen frames into ffmpeg, with a progress line and a clean end on Ctrl-C; then
// the music muxed in from the frame where the run started it. With more than one job, the part
// runs are started, watched and joined here. A failure after frames were encoded keeps them.
#include "host/video_capture.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include "assets/mp3_frames.h"
#include "assets/warning.h"
#include "demo/demo_state.h"
#include "host/capture_files.h"
#include "platform/platform.h"

namespace {

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return text;
}

// The first pass: raw frames from our pipe into an H.264 video without sound. Part runs use the
// very same settings, which is what lets their videos be joined without re-encoding. The MP4 is
// written in fragments, one from each key frame on: a video that the encoder could not finish (a
// full disk, ffmpeg killed) still plays up to its last whole fragment, where a plain MP4 without
// its index at the end would not play at all.
//
// The preset is measured, not guessed: 4 s of routine 5 at 1280x720, 60 fps, CRF 18 (frames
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
                                        int crf, const std::string& videoPath) {
    return {ffmpeg,       "-hide_banner",
            "-nostdin",   "-loglevel",
            "error",      "-y",
            "-f",         "rawvideo",
            "-pix_fmt",   "rgb24",
            "-s",         std::to_string(f.width) + "x" + std::to_string(f.height),
            "-framerate", std::to_string(f.fps),
            "-i",         "-",
            "-c:v",       "libx264",
            "-preset",    "superfast",
            "-crf",       std::to_string(crf),
            "-pix_fmt",   "yuv420p",
            "-movflags",  "+frag_keyframe+empty_moov+default_base_moof",
            videoPath};
}

// The video input of the second pass: one file, or the parts joined by the concat demuxer.
std::vector<std::string> VideoInput(const std::string& videoPath) { return {"-i", videoPath}; }
std::vector<std::string> JoinedInput(const std::string& listPath) {
    return {"-f", "concat", "-safe", "0", "-i", listPath};
}

// The second pass: the video copied as it is, the music delayed (or cut in) to its start and
// ended with the video's last frame; without music, the video alone copied (parts joined).
std::vector<std::string> MuxCommand(const std::string& ffmpeg,
                                    const std::vector<std::string>& videoInput,
                                    const std::string& music, double musicOffsetSeconds,
                                    double durationSeconds, const std::string& outputPath) {
    std::vector<std::string> args = {ffmpeg,      "-hide_banner", "-nostdin",
                                     "-loglevel", "error",        "-y"};
    args.insert(args.end(), videoInput.begin(), videoInput.end());
    if (music.empty()) {
        args.insert(args.end(), {"-map", "0:v", "-c:v", "copy", outputPath});
        return args;
    }
    args.insert(args.end(), {"-i", music, "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a",
                             "aac", "-b:a", "192k"});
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

// The last lines of a helper program's output that are not empty, at most count of them.
std::vector<std::string> LastLines(const std::string& output, std::size_t count) {
    std::vector<std::string> lines;
    std::stringstream text(output);
    for (std::string line; std::getline(text, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - count);
    return lines;
}

// "status 1", or "ended by signal 15" for a program a signal ended (ChildInput's 128 + N).
std::string HowItEnded(int status) {
    if (status > 128 && status < 128 + 65) return "ended by signal " + std::to_string(status - 128);
    return "status " + std::to_string(status);
}

// One failure of a helper program: what failed, how it ended, whether it found the disk full,
// and its last lines, which say why.
void ReportProgramFailure(const std::string& what, int status, const std::string& output) {
    const bool diskFull = output.find("No space left on device") != std::string::npos;
    std::string quoted;
    for (const std::string& line : LastLines(output, 6)) quoted += "\n    " + line;
    std::fprintf(stderr, "partyplace: %s (%s%s)%s%s\n", what.c_str(), HowItEnded(status).c_str(),
                 diskFull ? ": the disk is full" : "",
                 quoted.empty() ? "; it printed nothing" : "; its last words:", quoted.c_str());
}

// The music when the capture can use it: a regular file (a FIFO or a device is not opened,
// since a read could wait forever) that ffmpeg decodes from start to end. Otherwise empty, after
// a warning, and the video has no sound.
std::string UsableMusic(const std::string& ffmpeg) {
    const std::string music = Demo.BaseDirectory + kMusicPath;
    std::string problem;
    platform::File file;  // asks what the path is without reading or waiting on it
    if (!file.Open(music.c_str(), kMostMusicFileBytes)) {
        problem = file.Failure();
    } else {
        file.Close();
        std::string output;
        const int decoded =
            platform::RunProgram({ffmpeg, "-hide_banner", "-nostdin", "-loglevel", "error",
                                  "-xerror", "-i", music, "-map", "0:a:0", "-f", "null", "-"},
                                 &output);
        if (decoded == 0) return music;
        const std::vector<std::string> last = LastLines(output, 1);
        problem =
            "ffmpeg cannot decode it (" + (last.empty() ? HowItEnded(decoded) : last[0]) + ")";
    }
    Warn("music", kMusicPath, problem + "; the video has no sound");
    return {};
}

// Makes the output's folder and tries it, so that a capture that could not be saved fails
// before the content loads. False after naming the folder and the reason.
bool OutputFolderWritable(const std::string& outputPath) {
    const std::string problem =
        platform::PrepareOutputFolder(std::filesystem::path(outputPath).parent_path().string());
    if (problem.empty()) return true;
    std::fprintf(stderr, "partyplace: cannot write %s: %s\n", outputPath.c_str(), problem.c_str());
    return false;
}

// Tries the output file itself (a folder of that name, a file that may not be replaced); only
// under the capture's lock, since the try creates and removes the file when it does not exist.
bool OutputFileWritable(const std::string& outputPath) {
    const std::string problem = platform::ProbeOutputFile(outputPath);
    if (problem.empty()) return true;
    std::fprintf(stderr, "partyplace: cannot write %s: %s\n", outputPath.c_str(), problem.c_str());
    return false;
}

// The video frames a player decodes from the file; nothing when ffprobe is missing. 0 for a
// file that is not playable (no index, no frame). Decoded, not counted from the index: a video
// its encoder did not finish may end inside a frame.
std::optional<std::int64_t> PlayableFrames(const std::string& video) {
    static const std::string ffprobe = platform::FindProgram("ffprobe");
    if (ffprobe.empty()) return std::nullopt;
    std::string output;
    const int status =
        platform::RunProgram({ffprobe, "-v", "quiet", "-select_streams", "v:0", "-count_frames",
                              "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", video},
                             &output);
    if (status != 0) return 0;
    try {
        return std::stoll(output);
    } catch (const std::exception&) {
        return 0;  // no video stream
    }
}

// A video of the work folder to keep when a capture fails: what to call it, and the show's frame
// it starts with.
struct KeptVideo {
    std::string name;
    std::string path;
    std::int64_t firstFrame = 0;
};

// Moves the video out beside the output as FILE + suffix when a player can read it, and says
// what it holds; otherwise says it was removed (with the work folder). False when nothing was
// kept. Its frames are always decoded: an encoder that met a full disk may still end with
// status 0, its file broken.
bool KeepPlayable(const CaptureFiles& files, const KeptVideo& video, const std::string& suffix,
                  int fps) {
    std::error_code error;
    if (!std::filesystem::exists(video.path, error)) return false;
    const char* name = video.name.c_str();
    const std::optional<std::int64_t> frames = PlayableFrames(video.path);
    if (frames && *frames <= 0) {
        std::fprintf(stderr, "capture: removed %s: no frame of it can be played\n", name);
        return false;
    }
    const std::string kept = files.Keep(video.path, suffix);
    if (kept.empty()) return false;
    if (!frames) {
        std::fprintf(stderr, "capture: kept %s: %s, not checked (no ffprobe), without sound\n",
                     name, kept.c_str());
        return true;
    }
    std::fprintf(stderr,
                 "capture: kept %s: %s, %lld frames from frame %lld (%.2f s), playable, without "
                 "sound\n",
                 name, kept.c_str(), static_cast<long long>(*frames),
                 static_cast<long long>(video.firstFrame), static_cast<double>(*frames) / fps);
    return true;
}

// "capture: frame 120 of 600, 31.2 frames/s, 15 s left", redrawn in place.
class ProgressLine {
  public:
    explicit ProgressLine(std::int64_t frameCount) : frameCount_(frameCount) {}

    void Show(std::int64_t written) {
        if (written == 0 || written == shown_) return;  // loading is not encoding
        const std::uint64_t now = platform::ReadTicks();
        if (startTicks_ == 0) startTicks_ = now;
        if (now - lastReport_ <= platform::kTicksPerSecond / 2 && written != frameCount_) return;
        lastReport_ = now;
        shown_ = written;
        const double seconds =
            startTicks_ ? static_cast<double>(now - startTicks_) / platform::kTicksPerSecond : 0.0;
        const double fps = seconds > 0.0 ? written / seconds : 0.0;
        const double left = fps > 0.0 ? (frameCount_ - written) / fps : 0.0;
        std::fprintf(stderr, "\rcapture: frame %lld of %lld, %.1f frames/s, %.0f s left   ",
                     static_cast<long long>(written), static_cast<long long>(frameCount_), fps,
                     left);
    }

  private:
    std::int64_t frameCount_;
    std::uint64_t startTicks_ = 0;
    std::uint64_t lastReport_ = 0;
    std::int64_t shown_ = 0;
};

// What a part run tells the run that started it: frames written so far and the music's start
// frame (-1 until the show started it), a line at a time; the last line counts.
void WritePartStatus(const std::string& path, std::int64_t written, std::int64_t musicStartFrame) {
    std::ofstream(path, std::ios::trunc) << written << ' ' << musicStartFrame << '\n';
}

// False while nothing was reported; the caller keeps what it read before.
bool ReadPartStatus(const std::string& line, std::int64_t& written, std::int64_t& musicStartFrame) {
    std::istringstream text(line);
    std::int64_t w = 0;
    std::int64_t m = 0;
    if (!(text >> w >> m)) return false;
    written = w;
    musicStartFrame = m;
    return true;
}

// Quoted for a concat demuxer list: inside '...', a quote is written '\''.
std::string ConcatQuoted(const std::string& path) {
    std::string quoted = "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What one process's run of the show wrote into its encoder.
struct EncodedRun {
    int status = 0;  // of RunOffscreenShow, or 1 when the encoder failed
    std::int64_t written = 0;
    std::int64_t musicStartFrame = -1;
};

// Plays the show and streams the plan's frames into an encoder writing videoPath. Progress goes
// to the terminal, or for a part run to its status. Failures are printed; the video is left as
// it is, for the caller to keep what a player can read of it.
EncodedRun EncodeFrames(const CaptureSettings& settings, const std::string& ffmpeg,
                        const CapturePlan& plan, const std::string& videoPath) {
    EncodedRun run;
    platform::ChildInput encoder;
    if (!encoder.Start(EncoderCommand(ffmpeg, settings.frames, settings.crf, videoPath))) {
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
    const int encoderStatus = encoder.Finish();
    const bool ranOn = run.status == 0 || run.status == kInterruptedStatus;
    if (ranOn && (encoderFailed || encoderStatus != 0)) {
        ReportProgramFailure("ffmpeg failed while encoding the frames into " + videoPath,
                             encoderStatus, encoder.Output());
        run.status = 1;
    }
    if (partRun) WritePartStatus(settings.partStatusPath, run.written, run.musicStartFrame);
    return run;
}

// The last words of a capture whose file is complete: its path, or for an interrupted run how
// many frames it holds. Returns the capture's exit status.
int ReportCapturedFile(const CaptureSettings& settings, const EncodedRun& run) {
    if (run.status == kInterruptedStatus) {
        std::fprintf(stderr, "capture: interrupted; %s holds the %lld frames written\n",
                     settings.outputPath.c_str(), static_cast<long long>(run.written));
        return run.status;
    }
    std::printf("%s\n", settings.outputPath.c_str());
    return 0;
}

// Keeps the frames of a capture whose second pass failed, without sound.
using KeepWithoutSound = std::function<void()>;

// The second pass and the last words of a capture whose frames are all encoded: videoInput holds
// `written` frames from the plan's first. The output is written in the work folder and renamed
// into place; when that fails, the frames are kept without sound and the status is 1.
int FinishCapture(const CaptureSettings& settings, const std::string& ffmpeg,
                  const CapturePlan& plan, const std::vector<std::string>& videoInput,
                  const std::string& music, const EncodedRun& run, const CaptureFiles& files,
                  const KeepWithoutSound& keepFrames) {
    const int fps = settings.frames.fps;
    // The audio ends with the last frame written, also when the run was interrupted.
    const double offsetSeconds =
        MusicOffsetSeconds(run.musicStartFrame, plan.firstFrame, run.written, fps);
    std::string output;
    const int muxStatus = platform::RunProgram(
        MuxCommand(ffmpeg, videoInput, music, offsetSeconds, static_cast<double>(run.written) / fps,
                   files.PendingOutput()),
        &output);
    if (muxStatus == 0 && files.PublishOutput()) return ReportCapturedFile(settings, run);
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

// Says that the work folder is going, with whatever the capture did not keep in it.
void ReportWorkFolderRemoved(const CaptureFiles& files) {
    std::fprintf(stderr, "capture: removed %s and the temporary files in it; %s was not written\n",
                 files.WorkFolder().c_str(), files.OutputPath().c_str());
}

// The whole capture in this process: frames into a video in the work folder, then the music.
int CaptureInOneProcess(const CaptureSettings& settings, const std::string& ffmpeg,
                        const CapturePlan& plan, const std::string& music,
                        const CaptureFiles& files) {
    const std::string video = files.WorkPath("video.mp4");
    const EncodedRun run = EncodeFrames(settings, ffmpeg, plan, video);
    if (run.status == kInterruptedStatus && run.written == 0) {
        std::fprintf(stderr, "capture: interrupted before the first frame; nothing written\n");
        return run.status;
    }
    const auto keepVideo = [&] {
        KeepPlayable(files, {"the video", video, plan.firstFrame}, ".video.mp4",
                     settings.frames.fps);
        ReportWorkFolderRemoved(files);
    };
    if (run.status != 0 && run.status != kInterruptedStatus) {
        keepVideo();
        return run.status;
    }
    return FinishCapture(settings, ffmpeg, plan, VideoInput(video), music, run, files, keepVideo);
}

// A part of a capture run by the program started again: its frames, its video, its process and
// how far it has come, which it reports on its status channel.
class PartRun {
  public:
    // number counts from 1; the part's video is named after it in the work folder.
    PartRun(const CaptureFiles& files, std::size_t number, const CapturePlan& plan)
        : number_(number),
          plan_(plan),
          videoPath_(files.WorkPath("part" + std::to_string(number) + ".mp4")) {}

    // Starts the program on the part's frames; false when it could not be started.
    bool Start(const CaptureSettings& settings) {
        running_ = process_.Start(Command(settings), true);
        return running_;
    }

    // Reads what the part run reported, and notes when its process has exited.
    void Poll() {
        if (!running_) return;
        running_ = !process_.Ended(exitStatus_);
        ReadPartStatus(process_.StatusLine(), written_, musicStartFrame_);
    }

    void Interrupt() { process_.Interrupt(); }
    void Finish() {
        if (!running_) return;
        exitStatus_ = process_.Finish();
        running_ = false;
        ReadPartStatus(process_.StatusLine(), written_, musicStartFrame_);
    }

    bool Running() const { return running_; }
    std::size_t Number() const { return number_; }
    const CapturePlan& Plan() const { return plan_; }
    const std::string& VideoPath() const { return videoPath_; }
    int ExitStatus() const { return exitStatus_; }
    std::int64_t Written() const { return written_; }
    std::int64_t MusicStartFrame() const { return musicStartFrame_; }
    // The end of what the part run printed, its encoder's words among them.
    const std::string& Messages() const { return process_.Output(); }

  private:
    std::vector<std::string> Command(const CaptureSettings& settings) const {
        const OffscreenSettings& f = settings.frames;
        return {platform::ModulePath(),
                "--capture",
                videoPath_,
                "--part",
                std::to_string(plan_.firstFrame) + "," + std::to_string(plan_.frameCount),
                "--part-status",
                "/dev/fd/3",  // the status channel: a pipe, nothing on the disk
                "--part-parent",
                std::to_string(platform::ProcessId()),
                "--size",
                std::to_string(f.width) + "x" + std::to_string(f.height),
                "--fps",
                std::to_string(f.fps),
                "--crf",
                std::to_string(settings.crf)};
    }

    std::size_t number_;
    CapturePlan plan_;
    std::string videoPath_;
    platform::ChildInput process_;
    bool running_ = false;
    int exitStatus_ = 0;
    std::int64_t written_ = 0;
    std::int64_t musicStartFrame_ = -1;
};

// The part runs of one capture, all started at once: each reads the content on its own (nothing
// holds a content file against another reader), then plays up to its first frame. A quit
// request, or one part failing, stops them all.
class PartRuns {
  public:
    PartRuns(const CaptureSettings& settings, const CaptureFiles& files,
             const std::vector<CapturePlan>& plans)
        : listPath_(files.WorkPath("parts.txt")) {
        for (std::size_t i = 0; i < plans.size(); ++i) parts_.emplace_back(files, i + 1, plans[i]);
        for (PartRun& part : parts_) {
            if (part.Start(settings)) continue;
            std::fprintf(stderr, "partyplace: could not start part %zu of the capture\n",
                         part.Number());
            startFailed_ = true;
            break;
        }
    }

    bool StartFailed() const { return startFailed_; }

    // True while a part runs.
    bool Watching() const {
        return std::any_of(parts_.begin(), parts_.end(),
                           [](const PartRun& part) { return part.Running(); });
    }

    // Passes the first quit request on to every part.
    void Interrupt() {
        if (interrupted_) return;
        interrupted_ = true;
        for (PartRun& part : parts_) part.Interrupt();
    }

    // Reads every part's report; the first part that fails stops the others.
    void Poll() {
        for (PartRun& part : parts_) {
            if (!part.Running()) continue;
            part.Poll();
            if (part.Running()) continue;
            // Also a part our interrupt reached as it started, before it took the signal for
            // itself: it ended by SIGINT, which counts as 130 as well (ChildInput::Ended).
            const bool stoppedByUs = interrupted_ && part.ExitStatus() == kInterruptedStatus;
            if (part.ExitStatus() != 0 && !stoppedByUs && !failed_) {
                failed_ = &part;
                for (PartRun& other : parts_) other.Interrupt();
            }
        }
    }

    // Stops every part and waits for them: a capture given up.
    void Abandon() {
        for (PartRun& part : parts_) part.Interrupt();
        for (PartRun& part : parts_) part.Finish();
    }

    std::int64_t Written() const {
        std::int64_t written = 0;
        for (const PartRun& part : parts_) written += part.Written();
        return written;
    }
    bool Interrupted() const { return interrupted_; }
    const PartRun* Failed() const { return failed_; }
    const std::deque<PartRun>& Parts() const { return parts_; }
    const std::string& ListPath() const { return listPath_; }

  private:
    std::string listPath_;
    std::deque<PartRun> parts_;  // not moved once made: each owns a process
    bool startFailed_ = false;
    bool interrupted_ = false;
    const PartRun* failed_ = nullptr;
};

void ReportFailedPart(const PartRuns& runs) {
    const PartRun& failed = *runs.Failed();
    const CapturePlan& plan = failed.Plan();
    char what[160];
    std::snprintf(what, sizeof what, "part %zu of %zu of the capture (frames %lld to %lld) failed",
                  failed.Number(), runs.Parts().size(), static_cast<long long>(plan.firstFrame),
                  static_cast<long long>(plan.firstFrame + plan.frameCount - 1));
    ReportProgramFailure(what, failed.ExitStatus(), failed.Messages());
}

// Keeps every part a player can read, each as FILE.partK.mp4.
void KeepParts(const PartRuns& runs, const CaptureFiles& files, int fps) {
    for (const PartRun& part : runs.Parts()) {
        const std::string number = std::to_string(part.Number());
        KeepPlayable(files, {"part " + number, part.VideoPath(), part.Plan().firstFrame},
                     ".part" + number + ".mp4", fps);
    }
    ReportWorkFolderRemoved(files);
}

// Writes the concat list of the frames kept, which run without a gap from the plan's first:
// every finished part, and the first one cut short. The parts are named relative to the list,
// which lies beside them: the output's own path may hold what a list cannot (a line break).
// Returns what the list holds; status -1 when the list could not be written (said on stderr).
EncodedRun WritePartList(const PartRuns& runs, int fps) {
    EncodedRun joined;
    joined.status = runs.Interrupted() ? kInterruptedStatus : 0;
    std::ofstream list(runs.ListPath(), std::ios::trunc);
    for (const PartRun& part : runs.Parts()) {
        joined.musicStartFrame = std::max(joined.musicStartFrame, part.MusicStartFrame());
        if (part.Written() == 0) break;
        // Its length in frames, given: the file's own length is its last timestamp plus the
        // muxer's rounding and would shift every later part by a fraction of a millisecond.
        list << "file " << ConcatQuoted(std::filesystem::path(part.VideoPath()).filename()) << '\n'
             << "duration " << Seconds(static_cast<double>(part.Written()) / fps) << '\n';
        joined.written += part.Written();
        if (part.Written() < part.Plan().frameCount) break;
    }
    list.close();
    if (!list) {
        std::error_code error(errno, std::generic_category());
        std::fprintf(stderr, "partyplace: could not write %s: %s\n", runs.ListPath().c_str(),
                     error.message().c_str());
        joined.status = -1;
    }
    return joined;
}

// Runs the parts side by side, then joins the frames written from the plan's first on (all, or
// up to the first part cut short by Ctrl-C) and adds the music.
int CaptureInParts(const CaptureSettings& settings, const std::string& ffmpeg,
                   const CapturePlan& plan, const std::string& music,
                   const std::vector<CapturePlan>& plans, const CaptureFiles& files) {
    const int fps = settings.frames.fps;
    PartRuns runs(settings, files, plans);
    if (runs.StartFailed()) {
        runs.Abandon();
        return 1;
    }
    ProgressLine progress(plan.frameCount);
    while (runs.Watching()) {
        if (platform::QuitRequested()) runs.Interrupt();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        runs.Poll();
        if (!runs.Failed()) progress.Show(runs.Written());
    }
    std::fprintf(stderr, "\n");
    if (runs.Failed()) {
        ReportFailedPart(runs);
        KeepParts(runs, files, fps);
        return 1;
    }

    const EncodedRun joined = WritePartList(runs, fps);
    if (joined.status < 0) {
        KeepParts(runs, files, fps);
        return 1;
    }
    // With the parts side by side, a later part may have frames when the one before it was cut
    // short.
    const std::int64_t dropped = runs.Written() - joined.written;
    if (dropped > 0) {
        std::fprintf(stderr,
                     "capture: interrupted; the %lld frames of later parts, which do not follow "
                     "on from the frames before them, are not kept\n",
                     static_cast<long long>(dropped));
    }
    if (joined.written == 0) {
        std::fprintf(stderr, "capture: interrupted before the first frame; nothing written\n");
        return kInterruptedStatus;
    }
    // Without sound, joined into one video when ffmpeg can; otherwise part by part.
    const auto keepFrames = [&] {
        const std::string video = files.WorkPath("video.mp4");
        if (!music.empty()) {
            std::string output;
            const int status = platform::RunProgram(
                MuxCommand(ffmpeg, JoinedInput(runs.ListPath()), "", 0.0, 0.0, video), &output);
            if (status == 0) {
                std::error_code ignored;
                for (const PartRun& part : runs.Parts())
                    std::filesystem::remove(part.VideoPath(), ignored);
                KeepPlayable(files, {"the video", video, plan.firstFrame}, ".video.mp4", fps);
                ReportWorkFolderRemoved(files);
                return;
            }
            ReportProgramFailure("ffmpeg could not join the parts without the music either", status,
                                 output);
        }
        KeepParts(runs, files, fps);
    };
    return FinishCapture(settings, ffmpeg, plan, JoinedInput(runs.ListPath()), music, joined, files,
                         keepFrames);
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

std::vector<CapturePlan> SplitCapture(const CapturePlan& plan, int jobs) {
    const std::int64_t count =
        std::max<std::int64_t>(1, std::min<std::int64_t>(jobs, plan.frameCount));
    std::vector<CapturePlan> parts;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t begin = plan.frameCount * i / count;
        const std::int64_t end = plan.frameCount * (i + 1) / count;
        parts.push_back({plan.firstFrame + begin, end - begin});
    }
    return parts;
}

int DefaultCaptureJobs(std::int64_t frameCount, int fps, int cores) {
    const std::int64_t longEnough = frameCount / (static_cast<std::int64_t>(kMinPartSeconds) * fps);
    return static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(cores, longEnough)));
}

int CaptureVideo(const CaptureSettings& settings) {
    const std::string ffmpeg = platform::FindProgram("ffmpeg");
    if (ffmpeg.empty()) {
        std::fprintf(stderr,
                     "partyplace: --capture needs the ffmpeg program; install the Debian "
                     "package ffmpeg\n");
        return 1;
    }
    if (settings.partFirstFrame >= 0) {
        // A part run: the video alone, straight into the file its parent named in its work
        // folder; the parent decides what is kept of it.
        if (settings.partParentPid > 0) platform::EndWithParent(settings.partParentPid);
        const CapturePlan part{settings.partFirstFrame, settings.partFrameCount};
        return EncodeFrames(settings, ffmpeg, part, settings.outputPath).status;
    }
    const CapturePlan plan = PlanCapture(settings);
    if (settings.toMs <= settings.fromMs) {
        std::fprintf(stderr, "partyplace: --to must lie after --from\n");
        return 2;
    }
    if (plan.frameCount <= 0) {
        std::fprintf(stderr,
                     "partyplace: --from %lld --to %lld holds no frame at --fps %d (one frame "
                     "every %.1f ms)\n",
                     static_cast<long long>(settings.fromMs), static_cast<long long>(settings.toMs),
                     settings.frames.fps, 1000.0 / settings.frames.fps);
        return 2;
    }
    if (!OutputFolderWritable(settings.outputPath)) return 1;
    CaptureFiles files(settings.outputPath);
    if (!files.Claim() || !OutputFileWritable(settings.outputPath)) return 1;
    const std::string music = UsableMusic(ffmpeg);
    // --stats measures one process, so it asks for one unless --jobs says otherwise.
    const int jobs =
        settings.jobs > 0 ? settings.jobs
        : settings.frames.stats
            ? 1
            : DefaultCaptureJobs(plan.frameCount, settings.frames.fps,
                                 static_cast<int>(std::thread::hardware_concurrency()));
    const std::vector<CapturePlan> parts = SplitCapture(plan, jobs);
    if (parts.size() > 1) return CaptureInParts(settings, ffmpeg, plan, music, parts, files);
    return CaptureInOneProcess(settings, ffmpeg, plan, music, files);
}
