// A capture's reports and the videos it keeps.
#include "host/capture/capture_report.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/platform.h"

// Turns the results of child programs into messages and decides which unfinished videos are worth
// keeping. A failure is reported with its exit status in words and the last lines the program
// printed. A video is kept by counting its frames with ffprobe first and then moving it out of the
// work folder through CaptureFiles::Keep, which has to happen while that folder still exists.
std::vector<std::string> LastLines(const std::string& output, std::size_t count) {
    std::vector<std::string> lines;
    std::stringstream text(output);
    for (std::string line; std::getline(text, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - count);
    return lines;
}

std::string HowItEnded(int status) {
    // A status above 128 is 128 plus the signal's number: 130 reads as signal 2. The range covers
    // signals 1 to 64.
    if (status > 128 && status < 128 + 65) return "ended by signal " + std::to_string(status - 128);
    return "status " + std::to_string(status);
}

void ReportProgramFailure(const std::string& what, int status, const std::string& output) {
    // Searches the whole output, since the message may stand before the six lines quoted.
    const bool diskFull = output.find("No space left on device") != std::string::npos;
    std::string quoted;
    for (const std::string& line : LastLines(output, 6)) quoted += "\n    " + line;
    std::fprintf(stderr, "partyplace: %s (%s%s)%s%s\n", what.c_str(), HowItEnded(status).c_str(),
                 diskFull ? ": the disk is full" : "",
                 quoted.empty() ? "; it printed nothing" : "; its last words:", quoted.c_str());
}

// Empty means that nothing could be checked because ffprobe was not found; 0 means that it ran and
// found no frame or failed. KeepPlayable keeps the video in the first case and not in the second.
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
        // stoll stops at the line break after the digits; with no digits at all it throws.
        return std::stoll(output);
    } catch (const std::exception&) {
        return 0;  // no video stream
    }
}

bool KeepPlayable(const CaptureFiles& files, const KeptVideo& video, const std::string& suffix,
                  const FrameRate& rate) {
    std::error_code error;
    // A run that ended before its encoder made a file has nothing to keep, so this is passed over
    // without a message.
    if (!std::filesystem::exists(video.path, error)) return false;
    const char* name = video.name.c_str();
    const std::optional<std::int64_t> frames = PlayableFrames(video.path);
    // The file is only left where it is; it goes with the work folder when the CaptureFiles object
    // is destroyed.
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
                 static_cast<long long>(video.firstFrame), rate.FrameSeconds(*frames));
    return true;
}

// Only prints: the folder is still there and is removed by the destructor of files, so call this
// after the last Keep.
void ReportWorkFolderRemoved(const CaptureFiles& files) {
    std::fprintf(stderr, "capture: removed %s and the temporary files in it; %s was not written\n",
                 files.WorkFolder().c_str(), files.OutputPath().c_str());
}
