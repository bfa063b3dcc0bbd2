// The part runs of a capture, watched and joined.
#include "host/capture/capture_in_parts.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "host/capture/capture_report.h"
#include "host/capture/encode_frames.h"
#include "host/capture/ffmpeg_commands.h"
#include "host/capture/finish_capture.h"
#include "platform/platform.h"

namespace {

// A part of a capture run by the program started again: its frames, its video, its process and
// how far it has come, which it reports on its status channel.
class PartRun {
  public:
    // number counts from 1; the part's video is named after it in the work folder, with the
    // first pass's extension.
    PartRun(const CaptureFiles& files, std::size_t number, const CapturePlan& plan,
            const std::string& extension)
        : number_(number),
          plan_(plan),
          videoPath_(files.WorkPath("part" + std::to_string(number) + extension)) {}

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
        std::vector<std::string> command = {
            platform::ModulePath(),
            "--capture",
            videoPath_,
            "--part-frames",
            std::to_string(plan_.firstFrame) + "," + std::to_string(plan_.frameCount),
            "--part-status",
            "/dev/fd/3",  // the status channel: a pipe, nothing on the disk
            "--part-parent",
            std::to_string(platform::ProcessId()),
            "--size",
            std::to_string(f.width) + "x" + std::to_string(f.height),
            "--fps",
            f.rate.FfmpegText()};
        // The same first pass as the capture's, so that the parts join without re-encoding.
        const std::vector<std::string> format = FormatOptions(settings.format);
        command.insert(command.end(), format.begin(), format.end());
        // Each part draws its frames' pictures as the whole capture would.
        if (f.supersample > 1)
            command.insert(command.end(), {"--supersample", std::to_string(f.supersample)});
        if (f.textureFilter != TextureFilter::Bilinear)
            command.insert(command.end(), {"--filter", TextureFilterName(f.textureFilter)});
        if (f.msaa > 1) command.insert(command.end(), {"--msaa", std::to_string(f.msaa)});
        if (f.motionBlur > 1) {
            char shutter[32];
            std::snprintf(shutter, sizeof shutter, "%.17g", f.shutter);
            command.insert(command.end(),
                           {"--motion-blur", std::to_string(f.motionBlur), "--shutter", shutter});
        }
        return command;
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
        for (std::size_t i = 0; i < plans.size(); ++i)
            parts_.emplace_back(files, i + 1, plans[i], settings.format.extension);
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

// Keeps every part a player can read, each as FILE.partK.mp4 (or the format's extension).
void KeepParts(const PartRuns& runs, const CaptureFiles& files, const std::string& extension,
               const FrameRate& rate) {
    for (const PartRun& part : runs.Parts()) {
        const std::string number = std::to_string(part.Number());
        KeepPlayable(files, {"part " + number, part.VideoPath(), part.Plan().firstFrame},
                     ".part" + number + extension, rate);
    }
    ReportWorkFolderRemoved(files);
}

// Writes the concat list of the frames kept, which run without a gap from the plan's first:
// every finished part, and the first one cut short. The parts are named relative to the list,
// which lies beside them: the output's own path may hold what a list cannot (a line break).
// Returns what the list holds; status -1 when the list could not be written (said on stderr).
EncodedRun WritePartList(const PartRuns& runs, const FrameRate& rate) {
    EncodedRun joined;
    joined.status = runs.Interrupted() ? kInterruptedStatus : 0;
    std::ofstream list(runs.ListPath(), std::ios::trunc);
    for (const PartRun& part : runs.Parts()) {
        joined.musicStartFrame = std::max(joined.musicStartFrame, part.MusicStartFrame());
        if (part.Written() == 0) break;
        // Its length in frames, given: the file's own length is its last timestamp plus the
        // muxer's rounding and would shift every later part by a fraction of a millisecond. To
        // the microsecond, far inside the 16.7 us of a 1/60000 s time base tick.
        list << "file " << ConcatQuoted(std::filesystem::path(part.VideoPath()).filename()) << '\n'
             << "duration " << Seconds(rate.FrameSeconds(part.Written())) << '\n';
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

}  // namespace

int CaptureInParts(const CaptureSettings& settings, const std::string& ffmpeg,
                   const CapturePlan& plan, const std::string& music,
                   const std::vector<CapturePlan>& plans, const CaptureFiles& files) {
    const FrameRate& rate = settings.frames.rate;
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
        KeepParts(runs, files, settings.format.extension, rate);
        return 1;
    }

    const EncodedRun joined = WritePartList(runs, rate);
    if (joined.status < 0) {
        KeepParts(runs, files, settings.format.extension, rate);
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
        const std::string video = files.WorkPath("video" + settings.format.extension);
        if (!music.empty()) {
            std::string output;
            const int status =
                platform::RunProgram(MuxCommand(ffmpeg, settings.format,
                                                JoinedInput(runs.ListPath()), "", 0.0, 0.0, video),
                                     &output);
            if (status == 0) {
                std::error_code ignored;
                for (const PartRun& part : runs.Parts())
                    std::filesystem::remove(part.VideoPath(), ignored);
                KeepPlayable(files, {"the video", video, plan.firstFrame},
                             ".video" + settings.format.extension, rate);
                ReportWorkFolderRemoved(files);
                return;
            }
            ReportProgramFailure("ffmpeg could not join the parts without the music either", status,
                                 output);
        }
        KeepParts(runs, files, settings.format.extension, rate);
    };
    return FinishCapture(settings, ffmpeg, plan, JoinedInput(runs.ListPath()), music, joined, files,
                         keepFrames);
}
