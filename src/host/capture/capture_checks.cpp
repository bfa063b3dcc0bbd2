// The checks a capture makes before it loads anything.
#include "host/capture/capture_checks.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "assets/mp3_frames.h"
#include "assets/warning.h"
#include "demo/demo_state.h"
#include "host/capture/capture_report.h"
#include "platform/platform.h"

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
