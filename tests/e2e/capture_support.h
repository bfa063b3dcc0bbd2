// What the capture tests share: a program folder with a tone as its music (or the forged show),
// a capture run to its end, and what a player sees of a video.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/process.h"

// A program folder with a tone of this length as the music and nothing else; the rest of the
// show is missing.
inline std::filesystem::path ToneShow(int seconds = 70) {
    const std::filesystem::path folder = MakeTempFolder("capture");
    std::filesystem::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    std::filesystem::create_directories(folder / "data/msx");
    const std::string tone = (folder / "data/msx/msx.mp3").string();
    EXPECT_EQ(std::system(("ffmpeg -loglevel error -f lavfi -i sine=frequency=440:duration=" +
                           std::to_string(seconds) + " -ar 44100 -ac 2 -b:a 160k '" + tone + "'")
                              .c_str()),
              0);
    return folder;
}

// A program folder that plays the forged show: its pictures change from frame to frame and
// fill a video as the real show does.
inline std::filesystem::path ForgedShow(const std::string& tag) {
    const std::filesystem::path folder = MakeTempFolder(tag);
    std::filesystem::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    std::filesystem::create_directory_symlink(PARTYPLACE_DATA_DIR, folder / "data");
    return folder;
}

inline int RunCapture(const std::filesystem::path& folder, const std::vector<std::string>& args,
                      std::string* log) {
    ChildProcess show((folder / "partyplace").string(), args, {}, folder);
    const int status = show.Wait(std::chrono::seconds(300));
    *log = show.Output();
    return status;
}

// The names in a folder, sorted.
inline std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The video frames ffprobe decodes from the file; -1 when it cannot play it at all.
inline int PlayableFrames(const std::string& video) {
    const std::string frames = CommandOutput(
        "ffprobe -v quiet -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
        "-of csv=p=0 '" +
        video + "'");
    return frames.empty() || frames.find_first_not_of("0123456789") != std::string::npos
               ? -1
               : std::stoi(frames);
}

// Whether the file has a sound stream.
inline bool HasSound(const std::string& video) {
    return !CommandOutput(
                "ffprobe -v quiet -select_streams a:0 -show_entries stream=codec_type "
                "-of csv=p=0 '" +
                video + "'")
                .empty();
}

// True once frames from the first are being encoded into a capture's work folder below out: the
// encoder (with parts, part 1's, which starts with the first frame) has begun its video. The
// parts start together, so the frames on the progress line may all be a later part's.
inline bool FirstFramesEncoded(const std::filesystem::path& out, bool inParts) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(out, error)) {
        std::error_code missing;
        const auto size = std::filesystem::file_size(
            entry.path() / (inParts ? "part1.mp4" : "video.mp4"), missing);
        if (!missing && size > 0) return true;
    }
    return false;
}

// What ffmpeg writes to its standard output when it decodes the video with these options.
inline std::vector<std::uint8_t> Decoded(const std::string& video, const std::string& options) {
    std::vector<std::uint8_t> bytes;
    const std::string command = "ffmpeg -loglevel error -i '" + video + "' " + options + " -";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::uint8_t buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        pclose(pipe);
    }
    return bytes;
}

inline constexpr int kSampleRate = 44100;

// Milliseconds from the video's start to the first sample of its sound that is not silence
// (the tone's peaks are near 2800 in the mono mix); negative when it stays silent.
inline double SoundStartMs(const std::string& video) {
    const std::vector<std::uint8_t> raw =
        Decoded(video, "-vn -f s16le -ac 1 -ar " + std::to_string(kSampleRate));
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(raw[i] | raw[i + 1] << 8);
        if (std::abs(sample) >= 1000) return (i / 2) * 1000.0 / kSampleRate;
    }
    return -1.0;
}
