// --capture end to end: the video's streams as ffprobe sees them, and the music starting on the
// frame where the show starts it. The music is a plain tone made with ffmpeg, so the test does
// not depend on the forged data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "process.h"

namespace fs = std::filesystem;

namespace {

// A program folder with a tone as the music and nothing else; the rest of the show is missing.
fs::path ToneShow() {
    const fs::path folder = MakeTempFolder("capture");
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    fs::create_directories(folder / "data/msx");
    const std::string tone = (folder / "data/msx/msx.mp3").string();
    EXPECT_EQ(std::system(("ffmpeg -loglevel error -f lavfi -i sine=frequency=440:duration=70 "
                           "-ar 44100 -ac 2 -b:a 160k '" + tone + "'").c_str()),
              0);
    return folder;
}

int RunCapture(const fs::path& folder, const std::vector<std::string>& args, std::string* log) {
    ChildProcess show((folder / "partyplace").string(), args, {}, folder);
    const int status = show.Wait(std::chrono::seconds(300));
    *log = show.Output();
    return status;
}

}  // namespace

TEST(CaptureTest, PartOfTheShowHasExactFramesDurationAndBothStreams) {
    const fs::path folder = ToneShow();
    const std::string video = (folder / "part.mp4").string();
    std::string log;
    ASSERT_EQ(RunCapture(folder, {"--capture", video, "--from", "54000", "--to", "56000", "--fps",
                                  "30", "--size", "320x240"}, &log),
              0)
        << log;
    const std::string streams = CommandOutput(
        "ffprobe -v error -count_frames -show_entries stream=codec_type,codec_name,width,height,"
        "nb_read_frames -of csv=p=0 '" + video + "'");
    EXPECT_NE(streams.find("h264,video,320,240,60"), std::string::npos) << streams;
    EXPECT_NE(streams.find("audio"), std::string::npos) << streams;
    const double duration = std::stod(CommandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries stream=duration -of csv=p=0 '" +
        video + "'"));
    EXPECT_NEAR(duration, 2.0, 1e-3);
    fs::remove_all(folder);
}

TEST(CaptureTest, MusicStartsOnTheFirstFrameOfTheCreditsRoutine) {
    const fs::path folder = ToneShow();
    const std::string video = (folder / "start.mp4").string();
    std::string log;
    ASSERT_EQ(RunCapture(folder, {"--capture", video, "--to", "4000", "--fps", "30", "--size",
                                  "160x120"}, &log),
              0)
        << log;
    const std::string raw = (folder / "audio.raw").string();
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -i '" + video +
                           "' -vn -f s16le -ac 1 -ar 44100 '" + raw + "'").c_str()),
              0);
    std::ifstream in(raw, std::ios::binary);
    std::vector<std::int16_t> samples;
    for (std::int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) samples.push_back(s);
    std::size_t first = 0;
    while (first < samples.size() && std::abs(samples[first]) < 1000) ++first;
    ASSERT_LT(first, samples.size()) << "the capture's sound stays silent";
    // The show starts the music on the first frame after 3000 ms: frame 91 at 30 fps.
    const double startMs = first * 1000.0 / 44100.0;
    EXPECT_NEAR(startMs, 91 * 1000.0 / 30.0, 1000.0 / 30.0);
    fs::remove_all(folder);
}

TEST(CaptureTest, MissingEncoderIsNamedWithThePackageToInstall) {
    const fs::path folder = MakeTempFolder("noffmpeg");
    std::string log;
    ChildProcess show(PARTYPLACE_BINARY, {"--capture", (folder / "x.mp4").string()},
                      {"PATH=/nonexistent"}, folder);
    EXPECT_EQ(show.Wait(std::chrono::seconds(30)), 1);
    EXPECT_NE(show.Output().find("install the Debian package ffmpeg"), std::string::npos)
        << show.Output();
    fs::remove_all(folder);
}

TEST(CaptureTest, InterruptedCaptureStillLeavesAPlayableVideo) {
    const fs::path folder = ToneShow();
    const std::string video = (folder / "cut.mp4").string();
    ChildProcess show((folder / "partyplace").string(),
                      {"--capture", video, "--fps", "30", "--size", "160x120"}, {}, folder);
    // Wait until frames are being written, then press Ctrl-C.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (show.Output().find("capture: frame") == std::string::npos &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(show.Pid(), SIGINT);
    EXPECT_EQ(show.Wait(std::chrono::seconds(60)), 130) << show.Output();
    const std::string frames = CommandOutput(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
        "-of csv=p=0 '" + video + "'");
    ASSERT_FALSE(frames.empty()) << "not playable";
    EXPECT_GT(std::stoi(frames), 0);
    EXPECT_LT(std::stoi(frames), 308 * 30);
    fs::remove_all(folder);
}
