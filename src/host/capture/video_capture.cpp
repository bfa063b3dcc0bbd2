// --capture: the output and the music checked before anything loads, then the capture in one
// process, in parts side by side (--jobs), or one part for --join (--part K/N).
#include "host/capture/video_capture.h"

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "host/capture/capture_checks.h"
#include "host/capture/capture_files.h"
#include "host/capture/capture_in_parts.h"
#include "host/capture/capture_part.h"
#include "host/capture/capture_music.h"
#include "host/capture/capture_plan.h"
#include "host/capture/capture_report.h"
#include "host/capture/capture_sequence.h"
#include "host/capture/encode_frames.h"
#include "host/capture/ffmpeg_commands.h"
#include "host/capture/finish_capture.h"
#include "platform/platform.h"

namespace {

// The whole capture in this process: frames into a video in the work folder, then the music.
int CaptureInOneProcess(const CaptureSettings& settings, const std::string& ffmpeg,
                        const CapturePlan& plan, const std::string& music,
                        const CaptureFiles& files) {
    const std::string extension = settings.format.extension;
    const std::string video = files.WorkPath("video" + extension);
    const EncodedRun run = EncodeFrames(settings, ffmpeg, plan, video);
    if (run.status == kInterruptedStatus && run.written == 0) {
        std::fprintf(stderr, "capture: interrupted before the first frame; nothing written\n");
        return run.status;
    }
    const auto keepVideo = [&] {
        KeepPlayable(files, {"the video", video, plan.firstFrame}, ".video" + extension,
                     settings.frames.rate);
        ReportWorkFolderRemoved(files);
    };
    if (run.status != 0 && run.status != kInterruptedStatus) {
        keepVideo();
        return run.status;
    }
    return FinishCapture(settings, ffmpeg, plan, VideoInput(video), music, run, files, keepVideo);
}

}  // namespace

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
                     "partyplace: --from %lld --to %lld holds no frame at --fps %s (one frame "
                     "every %.1f ms)\n",
                     static_cast<long long>(settings.fromMs), static_cast<long long>(settings.toMs),
                     settings.frames.rate.Text().c_str(), settings.frames.rate.FrameMs(1));
        return 2;
    }
    if (settings.partCount > 0) return CapturePart(settings, ffmpeg, plan);
    // A frame sequence's lock and work folder are its music's, a file that always has the same
    // name; the frames are renamed into place one by one.
    const OutputKind kind = settings.format.kind;
    const std::string claimed = kind == OutputKind::FrameSequence
                                    ? SequenceMusicPath(settings.outputPath)
                                    : settings.outputPath;
    if (!OutputFolderWritable(claimed)) return 1;
    CaptureFiles files(claimed);
    if (!files.Claim() || !OutputFileWritable(claimed)) return 1;
    const std::string music = UsableMusic(ffmpeg);
    if (kind == OutputKind::MusicOnly)
        return CaptureMusicOnly(settings, ffmpeg, plan, music, files);
    if (kind == OutputKind::FrameSequence) {
        return CaptureFrameSequence(settings, ffmpeg, plan, music, files);
    }
    // --stats measures one process, so it asks for one unless --jobs says otherwise.
    const int jobs =
        settings.jobs > 0 ? settings.jobs
        : settings.frames.stats
            ? 1
            : DefaultCaptureJobs(plan.frameCount, settings.frames.rate,
                                 static_cast<int>(std::thread::hardware_concurrency()));
    const std::vector<CapturePlan> parts = SplitCapture(plan, jobs);
    if (parts.size() > 1) return CaptureInParts(settings, ffmpeg, plan, music, parts, files);
    return CaptureInOneProcess(settings, ffmpeg, plan, music, files);
}
