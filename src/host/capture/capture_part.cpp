// One part of a capture for --join: its frames encoded, then copied with its record into place.
#include "host/capture/capture_part.h"

#include <cstdio>
#include <vector>

#include "host/capture/capture_checks.h"
#include "host/capture/capture_files.h"
#include "host/capture/capture_report.h"
#include "host/capture/encode_frames.h"
#include "host/capture/ffmpeg_commands.h"
#include "host/capture/part_record.h"
#include "platform/platform.h"

// Encodes one numbered part of the plan into a work folder, then has ffmpeg copy that video with
// its record into the pending output, which is renamed into place. The checks run from cheap to
// costly: part count, folder, lock, output file, and only then the encoding. After that, a failure
// keeps the encoded video beside the output, except when an interrupt came before the first frame.
int CapturePart(const CaptureSettings& settings, const std::string& ffmpeg,
                const CapturePlan& plan) {
    // SplitCapture makes no empty parts: 3 frames asked for in 5 parts give 3, so parts 4 and 5
    // would not exist and the index below would run past the end.
    const std::vector<CapturePlan> parts = SplitCapture(plan, settings.partCount);
    if (static_cast<int>(parts.size()) < settings.partCount) {
        std::fprintf(stderr,
                     "partyplace: --part %d/%d: the capture holds %lld frames, fewer than its "
                     "parts\n",
                     settings.partNumber, settings.partCount,
                     static_cast<long long>(plan.frameCount));
        return 2;
    }
    const CapturePlan& part = parts[settings.partNumber - 1];
    // Before the claim, because the lock file and the work folder both lie in this folder.
    if (!OutputFolderWritable(settings.outputPath)) return 1;
    CaptureFiles files(settings.outputPath);
    if (!files.Claim() || !OutputFileWritable(settings.outputPath)) return 1;

    const std::string video = files.WorkPath("video" + settings.format.extension);
    const EncodedRun run = EncodeFrames(settings, ffmpeg, part, video);
    const auto keepVideo = [&] {
        KeepPlayable(files, {"the part's video", video, part.firstFrame},
                     ".video" + settings.format.extension, settings.frames.rate);
        ReportWorkFolderRemoved(files);
    };
    // A run can end with status 0 and still be short of frames, so the count is checked as well.
    if (run.status != 0 || run.written < part.frameCount) {
        if (run.status == kInterruptedStatus && run.written == 0) {
            std::fprintf(stderr, "capture: interrupted before the first frame; nothing written\n");
            return run.status;
        }
        std::fprintf(stderr,
                     "capture: part %d of %d holds %lld of its %lld frames; --join needs them "
                     "all: run it again\n",
                     settings.partNumber, settings.partCount, static_cast<long long>(run.written),
                     static_cast<long long>(part.frameCount));
        keepVideo();
        // A short part with status 0 returns 1, so the caller cannot take it for a complete one.
        return run.status != 0 ? run.status : 1;
    }

    const PartRecord record =
        RecordPart(settings, settings.partNumber, settings.partCount, part, run.musicStartFrame);
    std::string output;
    const int status = platform::RunProgram(
        CommentedCopyCommand(ffmpeg, video, PartRecordText(record), files.PendingOutput()),
        &output);
    if (status != 0) {
        ReportProgramFailure("ffmpeg could not write the part with its record", status, output);
        keepVideo();
        return 1;
    }
    // The copy left the encoded video in the work folder, so it can still be kept when the rename
    // fails.
    if (!files.PublishOutput()) {
        keepVideo();
        return 1;
    }
    std::printf("%s\n", settings.outputPath.c_str());
    return 0;
}
