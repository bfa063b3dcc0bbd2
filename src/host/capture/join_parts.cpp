// The parts of a capture checked against their records and joined with the music.
#include "host/capture/join_parts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "host/capture/capture_checks.h"
#include "host/capture/capture_files.h"
#include "host/capture/capture_plan.h"
#include "host/capture/capture_report.h"
#include "host/capture/encode_frames.h"
#include "host/capture/ffmpeg_commands.h"
#include "host/capture/finish_capture.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Both ends are inclusive: first 150 and count 10 give "frames 150 to 159". The count must be at
// least 1.
std::string Frames(std::int64_t first, std::int64_t count) {
    return "frames " + std::to_string(first) + " to " + std::to_string(first + count - 1);
}

std::string PartName(const PartRecord& record) {
    return "part " + std::to_string(record.partNumber) + " of " + std::to_string(record.partCount);
}

// The record in the file's comment; nothing when it has none or ffprobe cannot read the file.
std::optional<PartRecord> ReadPartRecord(const std::string& ffprobe, const std::string& path) {
    std::string output;
    // The output options drop the section wrappers and the key, so ffprobe prints the comment's
    // bare value, with a line end that is stripped before parsing.
    const int status =
        platform::RunProgram({ffprobe, "-v", "quiet", "-show_entries", "format_tags=comment", "-of",
                              "default=noprint_wrappers=1:nokey=1", path},
                             &output);
    if (status != 0) return std::nullopt;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return ParsePartRecord(output);
}

// Links each part into the work folder as partK with its own extension and writes the concat list
// of them there, each with its length in frames (see WritePartList in capture_in_parts.cpp). False
// after naming the reason.
bool WriteJoinList(const std::vector<PartFile>& parts, const std::vector<std::size_t>& order,
                   const CaptureFiles& files, const std::string& listPath) {
    std::ofstream list(listPath, std::ios::trunc);
    // The concat demuxer plays files in the order listed, so this follows the order CheckParts
    // sorted, not the order the parts were given in.
    for (const std::size_t index : order) {
        // Read without a test: CheckParts has already refused parts without a record.
        const PartRecord& record = *parts[index].record;
        // Part 3 from "my show.mp4" becomes "part3.mp4", so the list holds short names whatever
        // the parts are called.
        const std::string name = "part" + std::to_string(record.partNumber) +
                                 fs::path(parts[index].path).extension().string();
        std::error_code error;
        // The link stores the path as given, and a relative target would be looked up from the
        // work folder, so the part's path has to be absolute.
        fs::create_symlink(parts[index].path, files.WorkPath(name), error);
        if (error) {
            std::fprintf(stderr, "partyplace: cannot link %s into %s: %s\n",
                         parts[index].path.c_str(), files.WorkFolder().c_str(),
                         error.message().c_str());
            return false;
        }
        // The name is relative because the demuxer resolves it from the list's own folder, where
        // the links lie. The length comes from the record: 600 frames at 60 frames/s give
        // "duration 10.000000".
        list << "file " << ConcatQuoted(name) << '\n'
             << "duration " << Seconds(record.rate.FrameSeconds(record.frameCount)) << '\n';
    }
    // Closing flushes what is still buffered, so a failed write shows in the stream's state tested
    // next.
    list.close();
    if (list) return true;
    const std::error_code error(errno, std::generic_category());
    std::fprintf(stderr, "partyplace: could not write %s: %s\n", listPath.c_str(),
                 error.message().c_str());
    return false;
}

}  // namespace

// Returns the first problem found, or an empty text when the parts fit together. Then order holds
// indices into parts, sorted by part number; on a problem it is left empty. The checks build on
// each other: records exist, then they agree, then the numbers are complete, and only then are
// frame ranges compared.
std::string CheckParts(const std::vector<PartFile>& parts, std::vector<std::size_t>& order) {
    order.clear();
    if (parts.empty()) return "no part given";
    // This loop runs to its end first, because the next one reads the records without testing
    // them.
    for (const PartFile& part : parts) {
        if (!part.record) return part.path + " is not a part made by --part: it has no record";
    }
    // The first part given is the yardstick for the others, whatever its number.
    const PartRecord& first = *parts[0].record;
    for (const PartFile& part : parts) {
        const std::string difference = CaptureDifference(*part.record, first);
        if (!difference.empty()) {
            return part.path + " is of another capture than " + parts[0].path + ": " + difference;
        }
    }
    // Each number once.
    std::vector<const PartFile*> byNumber(first.partCount + 1, nullptr);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const int number = parts[i].record->partNumber;
        // Tested before the number is used as an index. For 3 parts the table has 4 slots, and
        // slot 0 stays unused.
        if (number < 1 || number > first.partCount) {
            order.clear();
            return parts[i].path + " has no part number from 1 to " +
                   std::to_string(first.partCount);
        }
        // A reference to the table's pointer, so that the assignment below fills the slot itself.
        const PartFile*& slot = byNumber[number];
        if (slot) {
            order.clear();
            return slot->path + " and " + parts[i].path + " are both " + PartName(*slot->record);
        }
        slot = &parts[i];
        order.push_back(i);
    }
    // Parts 1 and 3 of 3 pass the loop above and are caught here, with part 2 named as missing.
    for (int number = 1; number <= first.partCount; ++number) {
        if (!byNumber[number]) {
            order.clear();
            return "part " + std::to_string(number) + " of " + std::to_string(first.partCount) +
                   " is missing";
        }
    }
    // Parts given as numbers 3, 1, 2 come out as order 1, 2, 0.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return parts[a].record->partNumber < parts[b].record->partNumber;
    });
    // Frame after frame from the capture's first to its last, and every frame in its file.
    const CapturePlan plan = PlanCapture(SettingsOf(first));
    // The frame the coming part must start with. After a part of 50 frames from 100 it is 150: a
    // part starting at 160 leaves 150 to 159 uncovered, and one starting at 140 holds 140 to 149
    // twice.
    std::int64_t next = plan.firstFrame;
    const PartFile* previous = nullptr;
    for (const std::size_t index : order) {
        const PartFile& part = parts[index];
        const PartRecord& record = *part.record;
        if (record.firstFrame > next) {
            order.clear();
            return Frames(next, record.firstFrame - next) + " are in no part: a gap before " +
                   part.path + " (" + PartName(record) + ")";
        }
        // The first part in order has no predecessor, so starting too early is reported against
        // the capture's start.
        if (record.firstFrame < next) {
            order.clear();
            return part.path + " (" + PartName(record) + ") overlaps " +
                   (previous ? previous->path : std::string("the capture's start")) + ": " +
                   Frames(record.firstFrame, next - record.firstFrame) + " twice";
        }
        // The list gives each part's length from its record, so a file with another number of
        // frames would not match the place it gets in the joined video.
        if (part.playableFrames != record.frameCount) {
            order.clear();
            return part.path + " (" + PartName(record) + ") plays " +
                   std::to_string(part.playableFrames) + " of its " +
                   std::to_string(record.frameCount) + " frames: cut short or damaged";
        }
        next = record.firstFrame + record.frameCount;
        previous = &part;
    }
    const std::int64_t end = plan.firstFrame + plan.frameCount;
    // The loop compared starts only, so the last part's end is checked here. previous is set,
    // because an empty list was refused at the top.
    if (next != end) {
        order.clear();
        return previous->path + " ends with frame " + std::to_string(next - 1) +
               ", but the capture with frame " + std::to_string(end - 1);
    }
    return {};
}

// The first path is the output and the others are the parts, so paths must not be empty. Status 2
// means the output name cannot be used for these parts, 1 another failure; otherwise the status is
// FinishCapture's.
int JoinParts(const std::vector<std::string>& paths) {
    const std::string ffmpeg = platform::FindProgram("ffmpeg");
    const std::string ffprobe = platform::FindProgram("ffprobe");
    if (ffmpeg.empty() || ffprobe.empty()) {
        std::fprintf(stderr,
                     "partyplace: --join needs the ffmpeg and ffprobe programs; install "
                     "the Debian package ffmpeg\n");
        return 1;
    }
    const std::string& outputPath = paths[0];
    std::vector<PartFile> parts;
    for (std::size_t i = 1; i < paths.size(); ++i) {
        std::error_code error;
        // Compares the files themselves, not their spelling, so a link to a part is caught too. An
        // output that does not exist yet gives false, and the error argument keeps that from
        // throwing.
        if (fs::equivalent(outputPath, paths[i], error)) {
            std::fprintf(stderr,
                         "partyplace: --join: %s is one of the parts; join into another file\n",
                         outputPath.c_str());
            return 2;
        }
        PartFile part{paths[i], ReadPartRecord(ffprobe, paths[i]), 0};
        // Counting means decoding the whole video, so it is done only for files with a record. A
        // count that could not be had becomes 0, which CheckParts refuses for a part that should
        // hold frames.
        if (part.record) part.playableFrames = PlayableFrames(paths[i]).value_or(0);
        parts.push_back(part);
    }
    std::vector<std::size_t> order;
    const std::string problem = CheckParts(parts, order);
    if (!problem.empty()) {
        std::fprintf(stderr, "partyplace: --join: %s; nothing joined\n", problem.c_str());
        return 1;
    }

    // The output holds the parts' own video as it is: its name must suit their codec.
    const PartRecord& first = *parts[0].record;
    const bool h264 = first.codec == "h264";
    // The records' CRF and chroma are passed on only for H.264; other codecs get -1 and 0 instead.
    const OutputChoice choice = ChooseOutputFormat(
        {outputPath, first.codec, h264 ? first.crf : -1, h264 ? first.chroma : 0});
    if (!choice.format || choice.format->kind != OutputKind::Video) {
        std::fprintf(stderr, "partyplace: --join: the parts are %s video, which %s cannot hold\n",
                     first.codec.c_str(), outputPath.c_str());
        return 2;
    }
    // Any record would do, since CheckParts found them to be of one capture. Only the output path
    // and its format are set anew.
    CaptureSettings settings = SettingsOf(first);
    settings.outputPath = outputPath;
    settings.format = *choice.format;
    const CapturePlan plan = PlanCapture(settings);
    if (!OutputFolderWritable(outputPath)) return 1;
    CaptureFiles files(outputPath);
    // The claim comes before the list and its links are written into the work folder.
    if (!files.Claim() || !OutputFileWritable(outputPath)) return 1;
    const std::string music = UsableMusic(ffmpeg);
    const std::string listPath = files.WorkPath("parts.txt");
    if (!WriteJoinList(parts, order, files, listPath)) return 1;

    // Stands in for an encoding run, with its status left at 0. Parts of 600, 600 and 300 frames
    // give 1500 written, which sets where the music ends.
    EncodedRun joined;
    for (const PartFile& part : parts) {
        joined.written += part.record->frameCount;
        // A part that saw no music start carries -1, so the maximum lets a part that did see it
        // win.
        joined.musicStartFrame = std::max(joined.musicStartFrame, part.record->musicStartFrame);
    }
    // The parts were only linked, not moved, so a failed join has nothing to rescue.
    const auto keepParts = [] {
        std::fprintf(stderr, "capture: the parts are left as they were\n");
    };
    return FinishCapture(settings, ffmpeg, plan, JoinedInput(listPath), music, joined, files,
                         keepParts);
}
