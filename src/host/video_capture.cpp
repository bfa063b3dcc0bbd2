// Streaming off-screen frames into ffmpeg, with a progress line and a clean end on Ctrl-C; then
// the music muxed in from the frame where the run started it. With more than one job, the part
// runs are started, watched and joined here.
#include "host/video_capture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "assets/warning.h"
#include "demo/demo_state.h"
#include "platform/platform.h"

namespace {

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return text;
}

// The first pass: raw frames from our pipe into an H.264 video without sound. Part runs use the
// very same settings, which is what lets their videos be joined without re-encoding.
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

void RemoveFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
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
// frame (-1 until the show started it), one line rewritten as they change.
void WritePartStatus(const std::string& path, std::int64_t written, std::int64_t musicStartFrame) {
    std::ofstream(path, std::ios::trunc) << written << ' ' << musicStartFrame << '\n';
}

// False while the file is missing or half written; the caller keeps what it read before.
bool ReadPartStatus(const std::string& path, std::int64_t& written, std::int64_t& musicStartFrame) {
    std::ifstream file(path);
    std::int64_t w = 0;
    std::int64_t m = 0;
    if (!(file >> w >> m)) return false;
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
// to the terminal, or for a part run into its status file. Failures are printed.
EncodedRun EncodeFrames(const CaptureSettings& settings, const std::string& ffmpeg,
                        const CapturePlan& plan, const std::string& videoPath,
                        const std::string& log) {
    EncodedRun run;
    platform::ChildInput encoder;
    if (!encoder.Start(EncoderCommand(ffmpeg, settings.frames, settings.crf, videoPath), log)) {
        std::fprintf(stderr, "partyplace: could not start %s\n", ffmpeg.c_str());
        run.status = 1;
        return run;
    }
    const bool partRun = !settings.partStatusPath.empty();
    ProgressLine progress(plan.frameCount);
    std::uint64_t lastStatus = 0;
    bool encoderFailed = false;
    const std::int64_t lastFrame = plan.firstFrame + plan.frameCount;
    bool loaded = false;
    const FrameFilter wanted = [&](std::int64_t frame, double) {
        if (partRun && !loaded) {
            // Asked about the first frame: the content is loaded, the next part run may start.
            loaded = true;
            WritePartStatus(settings.partStatusPath, 0, run.musicStartFrame);
        }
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
    if (run.status != 0 && (run.status != kInterruptedStatus || run.written == 0)) {
        // Nothing worth keeping: the run failed (and said why) or stopped before its first frame.
        RemoveFile(videoPath);
        RemoveFile(log);
        run.written = 0;
    } else if (encoderFailed || encoderStatus != 0) {
        std::fprintf(stderr, "partyplace: ffmpeg failed (status %d); its messages are in %s\n",
                     encoderStatus, log.c_str());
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

// The second pass and the last words of a capture whose frames are all encoded: videoInput holds
// `written` frames from the plan's first.
int FinishCapture(const CaptureSettings& settings, const std::string& ffmpeg,
                  const CapturePlan& plan, const std::vector<std::string>& videoInput,
                  const std::string& music, const EncodedRun& run, const std::string& log) {
    const int fps = settings.frames.fps;
    // The audio ends with the last frame written, also when the run was interrupted.
    const double offsetSeconds =
        MusicOffsetSeconds(run.musicStartFrame, plan.firstFrame, run.written, fps);
    const int muxStatus = platform::RunProgram(
        MuxCommand(ffmpeg, videoInput, music, offsetSeconds, static_cast<double>(run.written) / fps,
                   settings.outputPath),
        log);
    if (muxStatus != 0) {
        std::fprintf(stderr,
                     "partyplace: ffmpeg failed to %s (status %d); its messages are in %s\n",
                     music.empty() ? "join the parts" : "add the music", muxStatus, log.c_str());
        return 1;
    }
    RemoveFile(log);
    return ReportCapturedFile(settings, run);
}

// Where a part run's own encoder writes its messages, beside the part's video: the part run
// opens it under this name, and the run that started it shows it when the part fails.
std::string PartEncoderLog(const std::string& partVideoPath) { return partVideoPath + ".log"; }

std::string FileText(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A part of a capture run by the program started again: its frames, its files, its process and
// how far it has come. A part goes from Waiting to Loading when started, to Playing when its
// status file says it has loaded, and to Ended when its process has exited (from Loading too).
class PartRun {
  public:
    enum class State { Waiting, Loading, Playing, Ended };

    // number counts from 1; the part's files are named after the output and it.
    PartRun(const std::string& outputPath, std::size_t number, const CapturePlan& plan)
        : number_(number), plan_(plan) {
        const std::string stem = outputPath + ".part" + std::to_string(number);
        videoPath_ = stem + ".mp4";
        logPath_ = stem + ".log";
        statusPath_ = stem + ".status";
        RemoveFile(statusPath_);  // its presence says the part run has loaded
    }

    // Starts the program on the part's frames; false when it could not be started.
    bool Start(const CaptureSettings& settings) {
        if (!process_.Start(Command(settings), logPath_)) return false;
        state_ = State::Loading;
        return true;
    }

    // Reads what the part run reported, and notes when its process has exited.
    void Poll() {
        if (!Running()) return;
        if (ReadPartStatus(statusPath_, written_, musicStartFrame_) && state_ == State::Loading)
            state_ = State::Playing;
        if (!process_.Ended(exitStatus_)) return;
        ReadPartStatus(statusPath_, written_, musicStartFrame_);  // its last report
        state_ = State::Ended;
    }

    void Interrupt() { process_.Interrupt(); }
    void Finish() { process_.Finish(); }
    void RemoveFiles() const {
        for (const std::string& path :
             {videoPath_, PartEncoderLog(videoPath_), logPath_, statusPath_})
            RemoveFile(path);
    }

    State GetState() const { return state_; }
    bool Running() const { return state_ == State::Loading || state_ == State::Playing; }
    std::size_t Number() const { return number_; }
    const CapturePlan& Plan() const { return plan_; }
    const std::string& VideoPath() const { return videoPath_; }
    int ExitStatus() const { return exitStatus_; }
    std::int64_t Written() const { return written_; }
    std::int64_t MusicStartFrame() const { return musicStartFrame_; }
    // What the part run printed, and what its encoder did.
    std::string Messages() const {
        return FileText(logPath_) + FileText(PartEncoderLog(videoPath_));
    }

  private:
    std::vector<std::string> Command(const CaptureSettings& settings) const {
        const OffscreenSettings& f = settings.frames;
        return {platform::ModulePath(),
                "--capture",
                videoPath_,
                "--part",
                std::to_string(plan_.firstFrame) + "," + std::to_string(plan_.frameCount),
                "--part-status",
                statusPath_,
                "--size",
                std::to_string(f.width) + "x" + std::to_string(f.height),
                "--fps",
                std::to_string(f.fps),
                "--crf",
                std::to_string(settings.crf)};
    }

    std::size_t number_;
    CapturePlan plan_;
    std::string videoPath_, logPath_, statusPath_;
    platform::ChildInput process_;
    State state_ = State::Waiting;
    int exitStatus_ = 0;
    std::int64_t written_ = 0;
    std::int64_t musicStartFrame_ = -1;
};

// The part runs of one capture, and the list that joins their videos. The content files are
// opened without sharing (a second reader of a held file fails), so a part starts only once the
// one before it has loaded everything; from then on the runs touch no file of the show and go
// side by side. A quit request, or one part failing, stops them all.
class PartRuns {
  public:
    PartRuns(const CaptureSettings& settings, const std::vector<CapturePlan>& plans)
        : settings_(settings), listPath_(settings.outputPath + ".parts.txt") {
        for (std::size_t i = 0; i < plans.size(); ++i)
            parts_.emplace_back(settings.outputPath, i + 1, plans[i]);
    }

    // True while a part runs or another may still start.
    bool Watching() const {
        const bool anyRunning = std::any_of(parts_.begin(), parts_.end(),
                                            [](const PartRun& part) { return part.Running(); });
        return anyRunning || (started_ < parts_.size() && !failed_ && !interrupted_);
    }

    // Passes the first quit request on to every part; no part starts after it.
    void Interrupt() {
        if (interrupted_) return;
        interrupted_ = true;
        for (PartRun& part : parts_) part.Interrupt();
    }

    // Starts the next part once the one before has loaded, unless a part failed or the run was
    // interrupted. False when the part could not be started (said on stderr).
    bool StartNextWhenReady() {
        if (started_ == parts_.size() || failed_ || interrupted_ || AnyLoading()) return true;
        PartRun& next = parts_[started_];
        if (!next.Start(settings_)) {
            std::fprintf(stderr, "partyplace: could not start part %zu of the capture\n",
                         next.Number());
            return false;
        }
        ++started_;
        return true;
    }

    // Reads every part's report; the first part that fails stops the others.
    void Poll() {
        for (PartRun& part : parts_) {
            if (!part.Running()) continue;
            part.Poll();
            if (part.GetState() != PartRun::State::Ended) continue;
            // Also a part our interrupt reached as it started, before it took the signal for
            // itself: it ended by SIGINT, which counts as 130 as well (ChildInput::Ended).
            const bool stoppedByUs = interrupted_ && part.ExitStatus() == kInterruptedStatus;
            if (part.ExitStatus() != 0 && !stoppedByUs && !failed_) {
                failed_ = &part;
                for (PartRun& other : parts_) other.Interrupt();
            }
        }
    }

    // Stops every part, waits for them and removes their files: a capture given up.
    void Abandon() {
        for (PartRun& part : parts_) part.Interrupt();
        for (PartRun& part : parts_) part.Finish();
        RemoveFiles();
    }

    void RemoveFiles() const {
        for (const PartRun& part : parts_) part.RemoveFiles();
        RemoveFile(listPath_);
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
    bool AnyLoading() const {
        return std::any_of(parts_.begin(), parts_.end(), [](const PartRun& part) {
            return part.GetState() == PartRun::State::Loading;
        });
    }

    const CaptureSettings& settings_;
    std::string listPath_;
    std::deque<PartRun> parts_;  // not moved once made: each owns a process
    std::size_t started_ = 0;    // parts start in order: parts_[started_] is the next
    bool interrupted_ = false;
    const PartRun* failed_ = nullptr;
};

void ReportFailedPart(const PartRuns& runs) {
    const PartRun& failed = *runs.Failed();
    const CapturePlan& plan = failed.Plan();
    std::fprintf(stderr,
                 "partyplace: part %zu of %zu of the capture (frames %lld to %lld) failed "
                 "with status %d; nothing was written. What it said:\n%s\n",
                 failed.Number(), runs.Parts().size(), static_cast<long long>(plan.firstFrame),
                 static_cast<long long>(plan.firstFrame + plan.frameCount - 1), failed.ExitStatus(),
                 failed.Messages().c_str());
}

// Writes the concat list of the frames kept, which run without a gap from the plan's first:
// every finished part, and the first one cut short. Returns what the list holds; status -1 when
// the list could not be written.
EncodedRun WritePartList(const PartRuns& runs, int fps) {
    EncodedRun joined;
    joined.status = runs.Interrupted() ? kInterruptedStatus : 0;
    std::ofstream list(runs.ListPath(), std::ios::trunc);
    for (const PartRun& part : runs.Parts()) {
        joined.musicStartFrame = std::max(joined.musicStartFrame, part.MusicStartFrame());
        if (part.Written() == 0) break;
        // Its length in frames, given: the file's own length is its last timestamp plus the
        // muxer's rounding and would shift every later part by a fraction of a millisecond.
        list << "file " << ConcatQuoted(part.VideoPath()) << '\n'
             << "duration " << Seconds(static_cast<double>(part.Written()) / fps) << '\n';
        joined.written += part.Written();
        if (part.Written() < part.Plan().frameCount) break;
    }
    list.close();
    if (!list) joined.status = -1;
    return joined;
}

// Runs the parts side by side, then joins the frames written from the plan's first on (all, or
// up to the first part cut short by Ctrl-C) and adds the music.
int CaptureInParts(const CaptureSettings& settings, const std::string& ffmpeg,
                   const CapturePlan& plan, const std::string& music,
                   const std::vector<CapturePlan>& plans) {
    PartRuns runs(settings, plans);
    ProgressLine progress(plan.frameCount);
    while (runs.Watching()) {
        if (platform::QuitRequested()) runs.Interrupt();
        if (!runs.StartNextWhenReady()) {
            runs.Abandon();
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        runs.Poll();
        if (!runs.Failed()) progress.Show(runs.Written());
    }
    std::fprintf(stderr, "\n");
    if (runs.Failed()) {
        ReportFailedPart(runs);
        runs.RemoveFiles();
        return 1;
    }

    const EncodedRun joined = WritePartList(runs, settings.frames.fps);
    if (joined.status < 0) {
        std::fprintf(stderr, "partyplace: could not write %s\n", runs.ListPath().c_str());
        runs.RemoveFiles();
        return 1;
    }
    if (joined.written == 0) {
        std::fprintf(stderr, "capture: interrupted before the first frame; nothing written\n");
        runs.RemoveFiles();
        return kInterruptedStatus;
    }
    const std::string log = settings.outputPath + ".ffmpeg.log";
    const int status =
        FinishCapture(settings, ffmpeg, plan, JoinedInput(runs.ListPath()), music, joined, log);
    runs.RemoveFiles();
    return status;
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
        // A part run: the video alone, straight into the file its parent named.
        const CapturePlan part{settings.partFirstFrame, settings.partFrameCount};
        const EncodedRun run = EncodeFrames(settings, ffmpeg, part, settings.outputPath,
                                            PartEncoderLog(settings.outputPath));
        return run.status;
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
    // --stats measures one process, so it asks for one unless --jobs says otherwise.
    const int jobs =
        settings.jobs > 0 ? settings.jobs
        : settings.frames.stats
            ? 1
            : DefaultCaptureJobs(plan.frameCount, settings.frames.fps,
                                 static_cast<int>(std::thread::hardware_concurrency()));
    const std::vector<CapturePlan> parts = SplitCapture(plan, jobs);
    if (parts.size() > 1) return CaptureInParts(settings, ffmpeg, plan, music, parts);

    const std::string log = settings.outputPath + ".ffmpeg.log";
    // With music, the frames go into a video beside the output, muxed with it when the run ends.
    const std::string videoPath =
        music.empty() ? settings.outputPath : settings.outputPath + ".video.mp4";
    const EncodedRun run = EncodeFrames(settings, ffmpeg, plan, videoPath, log);
    if (run.written == 0 || (run.status != 0 && run.status != kInterruptedStatus)) {
        if (run.status == kInterruptedStatus) {
            std::fprintf(stderr, "capture: interrupted before the first frame; nothing written\n");
        }
        return run.status;
    }
    if (music.empty()) {
        RemoveFile(log);
        return ReportCapturedFile(settings, run);
    }
    const int status =
        FinishCapture(settings, ffmpeg, plan, VideoInput(videoPath), music, run, log);
    if (status != 1)
        RemoveFile(videoPath);
    else
        std::fprintf(stderr, "partyplace: the video without sound is %s\n", videoPath.c_str());
    return status;
}
