// --capture end to end: the video's streams as ffprobe sees them, exact N/D rates down to each
// frame's timestamp, the music starting at its exact show time (to the sample) at any rate, an
// interrupted capture ending its sound with its last frame, and a capture in parts (--jobs)
// joined into the very frames of a one-process capture. The music is a plain tone made with
// ffmpeg, so most tests do not depend on the forged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo/show_timeline.h"
#include "e2e/capture_support.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

// Milliseconds from the video's start to the start of the tone (a 440 Hz sine from phase 0), to a
// small fraction of a sample: the first loud sample finds the tone's start within a period
// (2.27 ms); the phase of the tone over 0.1 s (44 whole periods) a little later places it
// exactly. Negative when the sound stays silent.
double ToneStartMs(const std::string& video) {
    constexpr double kToneHz = 440.0;
    constexpr double kPi = 3.14159265358979323846;
    const std::vector<std::uint8_t> raw =
        Decoded(video, "-vn -f s16le -ac 1 -ar " + std::to_string(kSampleRate));
    std::vector<double> samples;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(raw[i] | raw[i + 1] << 8));
    const double roughMs = SoundStartMs(video);
    const std::size_t from = static_cast<std::size_t>(roughMs * kSampleRate / 1000.0) + 2205;
    const std::size_t count = kSampleRate / 10;
    if (roughMs < 0.0 || from + count > samples.size()) return -1.0;
    // samples[n] = A sin(w (n / rate - t0)): sum s sin(w t) = A count/2 cos(w t0), sum s cos(w t)
    // = -A count/2 sin(w t0), over whole periods.
    double sinSum = 0.0;
    double cosSum = 0.0;
    for (std::size_t n = from; n < from + count; ++n) {
        const double angle = 2.0 * kPi * kToneHz * static_cast<double>(n) / kSampleRate;
        sinSum += samples[n] * std::sin(angle);
        cosSum += samples[n] * std::cos(angle);
    }
    const double periodMs = 1000.0 / kToneHz;
    const double phaseMs = std::atan2(-cosSum, sinSum) / (2.0 * kPi) * periodMs;
    return phaseMs + std::round((roughMs - phaseMs) / periodMs) * periodMs;
}

// The index of the first frame of routine 1, found in the pictures: without data, routine 0
// shows the fallback checker brightening to white, routine 1 clears to black and finds no hall
// to draw. -1 when no frame goes dark after a bright one.
int FirstDarkFrame(const std::string& video) {
    constexpr int kPixels = 16 * 12;
    const std::vector<std::uint8_t> grey =
        Decoded(video, "-an -vf scale=16:12 -f rawvideo -pix_fmt gray");
    double previous = 0.0;
    for (std::size_t frame = 0; (frame + 1) * kPixels <= grey.size(); ++frame) {
        double sum = 0.0;
        for (int i = 0; i < kPixels; ++i) sum += grey[frame * kPixels + i];
        const double mean = sum / kPixels;
        if (previous > 150.0 && mean < 50.0) return static_cast<int>(frame);
        previous = mean;
    }
    return -1;
}

// Per video frame, in order: its time in seconds and whether it is a key frame.
struct FrameEntry {
    double seconds;
    bool key;
};
std::vector<FrameEntry> VideoFrames(const std::string& video) {
    std::stringstream lines(CommandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries frame=pts_time,key_frame -of "
        "csv=p=0 '" +
        video + "'"));
    std::vector<FrameEntry> frames;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        frames.push_back({std::stod(line.substr(comma + 1)), line.substr(0, comma) == "1"});
    }
    return frames;
}

}  // namespace

TEST(CaptureTest, PartsJoinedAreTheFramesOfAOneProcessCapture) {
    // The forged show, 1.5 s across the start of routine 2 at 55 s: the pictures change from
    // frame to frame. Every frame a key frame (ProRes in MOV; FFV1 in Matroska, lossless), so two
    // captures of the same frames decode to the same bytes, wherever their parts begin; the
    // concat demuxer joins each container's parts.
    const fs::path folder = ForgedShow("capture_jobs");
    constexpr int kFps = 30;
    constexpr int kFrames = 45;
    constexpr int kWidth = 160;
    constexpr int kHeight = 120;
    const auto capture = [&](int jobs, const std::string& name) {
        const fs::path video = folder / (name + ".jobs" + std::to_string(jobs)) / name;
        std::string log;
        EXPECT_EQ(RunCapture(folder,
                             {"--capture", video.string(), "--from", "54500", "--to", "56000",
                              "--fps", std::to_string(kFps), "--size",
                              std::to_string(kWidth) + "x" + std::to_string(kHeight), "--jobs",
                              std::to_string(jobs)},
                             &log),
                  0)
            << log;
        return video.string();
    };
    struct Container {
        std::string name;
        double timeTolerance;
    } containers[] = {
        {"show.mov", 1e-4},  // ProRes: the timestamps exact, as the joins must keep them
        {"show.mkv", 1e-3},  // FFV1: Matroska stores whole milliseconds
    };
    std::vector<std::uint8_t> reference;
    constexpr std::size_t kFrameBytes = kWidth * kHeight * 3;
    for (const Container& container : containers) {
        SCOPED_TRACE(container.name);
        const std::string& name = container.name;
        const std::string one = capture(1, name);
        reference = Decoded(one, "-an -f rawvideo -pix_fmt rgb24");
        ASSERT_EQ(reference.size(), kFrames * kFrameBytes);
        const std::string counted =
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=nb_read_frames -of csv=p=0 '";
        ASSERT_EQ(CommandOutput(counted + one + "'"), std::to_string(kFrames));

        struct Case {
            int jobs;
            std::vector<int> joins;  // the first frame of each part after the first
        } cases[] = {{2, {22}}, {3, {15, 30}}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.jobs) + " jobs");
            const std::string parts = capture(c.jobs, name);
            EXPECT_EQ(CommandOutput(counted + parts + "'"), std::to_string(kFrames));
            // Timestamps run on across the joins, and each part begins with a key frame.
            const std::vector<FrameEntry> frames = VideoFrames(parts);
            ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
            for (int i = 0; i < kFrames; ++i) {
                EXPECT_NEAR(frames[i].seconds, static_cast<double>(i) / kFps,
                            container.timeTolerance)
                    << "frame " << i;
            }
            for (const int join : c.joins) EXPECT_TRUE(frames[join].key) << "frame " << join;
            // The frames on both sides of every join, and all the others, as the one process made
            // them.
            const std::vector<std::uint8_t> joined =
                Decoded(parts, "-an -f rawvideo -pix_fmt rgb24");
            ASSERT_EQ(joined.size(), reference.size());
            for (const int join : c.joins) {
                for (const int frame : {join - 1, join}) {
                    const auto at = static_cast<std::ptrdiff_t>(frame * kFrameBytes);
                    EXPECT_TRUE(std::equal(joined.begin() + at, joined.begin() + at + kFrameBytes,
                                           reference.begin() + at))
                        << "frame " << frame << " at the join";
                }
            }
            EXPECT_TRUE(joined == reference) << "a frame away from the joins differs";
            EXPECT_NE(CommandOutput("ffprobe -v error -select_streams a:0 -show_entries "
                                    "stream=codec_type -of csv=p=0 '" +
                                    parts + "'"),
                      "")
                << "the music is muxed in";
            // The parts and their logs are gone.
            EXPECT_EQ(FilesIn(fs::path(parts).parent_path()), std::vector<std::string>{name});
        }
    }
    // The frames differ at the joins: a test of joins between equal frames would prove little.
    EXPECT_FALSE(std::equal(reference.begin() + 21 * kFrameBytes,
                            reference.begin() + 22 * kFrameBytes,
                            reference.begin() + 22 * kFrameBytes));
    fs::remove_all(folder);
}

TEST(CaptureTest, PartOfTheShowHasExactFramesDurationAndBothStreams) {
    const fs::path folder = ToneShow();
    // The capture makes its missing folder.
    const std::string video = (folder / "videos/part.mp4").string();
    std::string log;
    ASSERT_EQ(RunCapture(folder,
                         {"--capture", video, "--from", "54000", "--to", "56000", "--fps", "30",
                          "--size", "320x240"},
                         &log),
              0)
        << log;
    const std::string streams = CommandOutput(
        "ffprobe -v error -count_frames -show_entries stream=codec_type,codec_name,width,height,"
        "nb_read_frames -of csv=p=0 '" +
        video + "'");
    EXPECT_NE(streams.find("h264,video,320,240,60"), std::string::npos) << streams;
    EXPECT_NE(streams.find("audio"), std::string::npos) << streams;
    const double duration = std::stod(CommandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries stream=duration -of csv=p=0 '" + video +
        "'"));
    EXPECT_NEAR(duration, 2.0, 1e-3);
    const double fileSeconds = std::stod(CommandOutput(
        "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + video + "'"));
    EXPECT_NEAR(fileSeconds, 2.0, 2 / 30.0) << "the sound ends with the last frame";
    // The show started the music at 3 s, so the part begins with it already playing.
    EXPECT_NEAR(SoundStartMs(video), 0.0, 1000.0 / 30.0 / 4);
    // Nothing of the two passes is left beside the video.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(fs::path(video).parent_path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"part.mp4"});
    fs::remove_all(folder);
}

TEST(CaptureTest, MusicStartsAtItsExactShowTimeAtEveryRate) {
    // The tone starts at kMusicStartMs of show time, counted from the first frame's exact time,
    // however the frames fall around it: on a frame (30 and 50 fps, where the music used to come
    // one frame late), between frames (60000/1001), in a video that starts between frames
    // (--from 1000 at 59.94: frame 60, 1001 ms). The intro routine's first picture is the first
    // frame after kMusicStartMs: the show's routines start after their start time.
    const fs::path folder = ToneShow();
    struct Case {
        const char* fps;
        std::int64_t num, den, fromMs;
    } cases[] = {
        {"30", 30, 1, 0},
        {"50", 50, 1, 0},
        {"60000/1001", 60000, 1001, 0},
        {"59.94", 60000, 1001, 1000},
    };
    const std::string to = std::to_string(kMusicStartMs + 1000);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fps) + " fps from " + std::to_string(c.fromMs) + " ms");
        const std::string video = (folder / ("start" + std::to_string(++n) + ".mp4")).string();
        std::string log;
        ASSERT_EQ(RunCapture(folder,
                             {"--capture", video, "--from", std::to_string(c.fromMs), "--to", to,
                              "--fps", c.fps, "--size", "160x120", "--jobs", "1"},
                             &log),
                  0)
            << log;
        // Frame k shows k * 1000 * den / num ms: the video's first frame is the first at or
        // after --from, the intro's the first after kMusicStartMs.
        const std::int64_t firstFrame = (c.fromMs * c.num + 1000 * c.den - 1) / (1000 * c.den);
        const std::int64_t introFrame = kMusicStartMs * c.num / (1000 * c.den) + 1;
        EXPECT_EQ(FirstDarkFrame(video), introFrame - firstFrame) << "not routine 1";
        const double firstFrameMs = 1000.0 * firstFrame * c.den / c.num;
        EXPECT_NEAR(ToneStartMs(video), kMusicStartMs - firstFrameMs, 2000.0 / kSampleRate)
            << "the music is not at its start, to two samples";
    }
    fs::remove_all(folder);
}

TEST(CaptureTest, FractionalRateHasExactRateTimeBaseAndFrameTimes) {
    // 60000/1001 from 100 to 1500 ms: frames 6 to 89 (84 frames), in one process and in two
    // parts joined. The stream says the exact rate, counts time in 1/60000 s, and frame k of
    // the video lies at exactly k * 1001 of those.
    const fs::path folder = ToneShow();
    constexpr int kFrames = 84;
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(std::string(jobs) + " jobs");
        const std::string video = (folder / ("rate" + std::string(jobs) + ".mp4")).string();
        std::string log;
        ASSERT_EQ(RunCapture(folder,
                             {"--capture", video, "--from", "100", "--to", "1500", "--fps",
                              "60000/1001", "--size", "160x120", "--jobs", jobs},
                             &log),
                  0)
            << log;
        EXPECT_EQ(CommandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                "stream=r_frame_rate,avg_frame_rate,time_base -of csv=p=0 '" +
                                video + "'"),
                  "60000/1001,60000/1001,1/60000");
        std::stringstream lines(
            CommandOutput("ffprobe -v error -select_streams v:0 -show_entries frame=pts -of "
                          "csv=p=0 '" +
                          video + "'"));
        std::vector<std::int64_t> pts;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty()) pts.push_back(std::stoll(line));
        }
        ASSERT_EQ(pts.size(), static_cast<std::size_t>(kFrames));
        for (int k = 0; k < kFrames; ++k) EXPECT_EQ(pts[k], k * 1001) << "frame " << k;
        const double seconds = std::stod(CommandOutput(
            "ffprobe -v error -select_streams v:0 -show_entries stream=duration -of csv=p=0 '" +
            video + "'"));
        EXPECT_NEAR(seconds, kFrames * 1001 / 60000.0, 1e-6);
    }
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
    const fs::path folder = ToneShow(308);  // music as long as the show, wherever the cut falls
    // One process, and parts: the second part is still running (or not yet started) when the
    // first is cut, so only the first part's frames are kept.
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(std::string(jobs) + " jobs");
        const fs::path out = folder / ("jobs" + std::string(jobs));
        const std::string video = (out / "cut.mp4").string();
        ChildProcess show((folder / "partyplace").string(),
                          {"--capture", video, "--fps", "30", "--size", "160x120", "--jobs", jobs},
                          {}, folder);
        // Wait until frames from the first are being written, then press Ctrl-C.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!FirstFramesEncoded(out, jobs != std::string("1")) &&
               std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        kill(show.Pid(), SIGINT);
        EXPECT_EQ(show.Wait(std::chrono::seconds(60)), 130) << show.Output();
        const std::string frames = CommandOutput(
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=nb_read_frames -of csv=p=0 '" +
            video + "'");
        ASSERT_FALSE(frames.empty()) << "not playable";
        EXPECT_GT(std::stoi(frames), 0);
        EXPECT_LT(std::stoi(frames), 308 * 30);
        EXPECT_NE(show.Output().find("holds the " + frames + " frames written"), std::string::npos)
            << show.Output();
        // The sound ends with the last frame: no encoding of the rest of the music after the
        // signal.
        const double videoSeconds = std::stoi(frames) / 30.0;
        const std::string audio = CommandOutput(
            "ffprobe -v error -select_streams a:0 -show_entries stream=duration -of csv=p=0 '" +
            video + "'");
        const std::string file = CommandOutput(
            "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + video + "'");
        ASSERT_FALSE(audio.empty()) << "no sound";
        EXPECT_NEAR(std::stod(audio), videoSeconds, 2 / 30.0) << "sound";
        EXPECT_NEAR(std::stod(file), videoSeconds, 2 / 30.0) << "file";
        EXPECT_EQ(FilesIn(out), std::vector<std::string>{"cut.mp4"});
    }
    fs::remove_all(folder);
}
