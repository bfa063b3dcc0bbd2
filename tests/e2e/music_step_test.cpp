// The music in a windowed show as the sound device plays it (SDL's disk driver writes what it
// plays to a file): after the whole process was stopped for seconds, the music continues where
// the show's clock is, not where it stopped; and a music file that is a FIFO is refused without
// waiting on it. Each test has an X server of its own.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "support/private_display.h"

namespace fs = std::filesystem;

namespace {

// The music: second k of it is a tone of kBaseHz + k * kStepHz, so the tone heard says which
// second of the music is playing.
constexpr int kBaseHz = 300;
constexpr int kStepHz = 100;
constexpr int kMusicSeconds = 30;
constexpr int kDeviceRate = 44000;  // the show's mixing rate

fs::path ProgramFolder(const std::string& tag) {
    const fs::path folder = MakeTempFolder(tag);
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    fs::create_directories(folder / "data/msx");
    return folder;
}

bool WriteSteppedTone(const fs::path& path) {
    const std::string command = "ffmpeg -loglevel error -f lavfi -i \"aevalsrc=0.5*sin(2*PI*(" +
                                std::to_string(kBaseHz) + "+" + std::to_string(kStepHz) +
                                "*floor(t))*t):s=44100:d=" + std::to_string(kMusicSeconds) +
                                "\" -ac 2 -b:a 192k '" + path.string() + "'";
    return std::system(command.c_str()) == 0;
}

std::vector<std::string> DiskAudio(const fs::path& audio) {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio.string()};
}

// The left channel of the device's output, 16-bit stereo.
std::vector<std::int16_t> LeftChannel(const fs::path& audio) {
    std::ifstream in(audio, std::ios::binary);
    std::vector<std::int16_t> left;
    for (std::int16_t frame[2]; in.read(reinterpret_cast<char*>(frame), sizeof frame);) {
        left.push_back(frame[0]);
    }
    return left;
}

// Which second of the music each loud 50 ms of the output plays, from the tone's frequency
// (zero crossings); -1 for quiet or unclear pieces.
std::vector<int> MusicSeconds(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t kPiece = kDeviceRate / 20;
    std::vector<int> seconds;
    for (std::size_t at = 0; at + kPiece <= samples.size(); at += kPiece) {
        int crossings = 0;
        int loudest = 0;
        for (std::size_t i = at + 1; i < at + kPiece; ++i) {
            crossings += (samples[i - 1] < 0) != (samples[i] < 0);
            loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
        }
        const double hz = crossings * 20.0 / 2.0;
        const double k = (hz - kBaseHz) / kStepHz;
        const bool clear = loudest > 4000 && std::abs(k - std::round(k)) < 0.2;
        seconds.push_back(clear ? static_cast<int>(std::lround(k)) : -1);
    }
    return seconds;
}

// Waits until the output holds loud sound: the music has started.
bool WaitForMusic(const fs::path& audio, std::chrono::seconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        const std::vector<std::int16_t> left = LeftChannel(audio);
        for (const std::int16_t sample : left) {
            if (std::abs(sample) > 4000) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

TEST(MusicStepTest, MusicContinuesWhereTheShowIsAfterTheProcessWasStopped) {
    const fs::path folder = ProgramFolder("music_step");
    ASSERT_TRUE(WriteSteppedTone(folder / "data/msx/msx.mp3"));
    PrivateDisplay display(folder);
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start: " << display.Log();
    const fs::path audio = folder / "audio.raw";
    ChildProcess show((folder / "partyplace").string(),
                      {"--windowed", "--mode", "320x240", "--stats"}, DiskAudio(audio), folder);
    ASSERT_TRUE(show.Started());
    ASSERT_TRUE(WaitForMusic(audio, std::chrono::seconds(60))) << show.Output();

    constexpr int kStallSeconds = 4;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(show.Pid(), SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(kStallSeconds));
    kill(show.Pid(), SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    kill(show.Pid(), SIGTERM);
    ASSERT_EQ(show.Wait(std::chrono::seconds(30)), 0) << show.Output();

    // The device played on without a gap after the stall: the second of the music playing must
    // jump ahead by the stall there (give or take one), and nowhere else by a second or more. The
    // disk driver keeps its own pace, a little faster or slower than the clock, so the music is
    // also moved by a buffer now and then, which near a change of tone may read as one second
    // back or ahead.
    const std::vector<int> seconds = MusicSeconds(LeftChannel(audio));
    std::vector<int> jumps;
    int previous = -1;
    for (const int second : seconds) {
        if (second < 0) continue;
        if (previous >= 0 && second - previous >= 2) jumps.push_back(second - previous);
        EXPECT_GE(second, previous - 1) << "the music went back";
        previous = second;
    }
    ASSERT_EQ(jumps.size(), 1u) << show.Output();
    EXPECT_NEAR(jumps[0], kStallSeconds, 1) << show.Output();

    // --stats tells the longest frame (the stall) and that the music was moved once at least
    // (the disk driver itself may fall behind a busy machine's clock and be moved again).
    std::smatch stats;
    const std::string output = show.Output();
    ASSERT_TRUE(std::regex_search(output, stats, std::regex(R"(stats: longest frame ([\d.]+) ms)")))
        << output;
    EXPECT_GE(std::stod(stats[1]), kStallSeconds * 1000.0);
    ASSERT_TRUE(std::regex_search(
        output, stats,
        std::regex(
            R"(stats: music moved back into step (\d+) times \(largest drift (-?\d+) ms\))")))
        << output;
    EXPECT_GE(std::stoi(stats[1]), 1);
    EXPECT_NEAR(std::stod(stats[2]), kStallSeconds * 1000.0, 500.0);
    fs::remove_all(folder);
}

TEST(MusicStepTest, FifoAsTheMusicIsRefusedWithoutWaitingOnIt) {
    const fs::path folder = ProgramFolder("music_fifo");
    ASSERT_EQ(mkfifo((folder / "data/msx/msx.mp3").c_str(), 0644), 0);
    PrivateDisplay display(folder);
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start: " << display.Log();
    ChildProcess show((folder / "partyplace").string(), {"--windowed", "--mode", "320x240"},
                      DiskAudio(folder / "audio.raw"), folder);
    ASSERT_TRUE(show.Started());
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    EXPECT_FALSE(window.empty()) << "no window: the show waits on the FIFO\n" << show.Output();
    kill(show.Pid(), SIGTERM);
    if (show.Wait(std::chrono::seconds(20)) < 0) kill(show.Pid(), SIGKILL);
    EXPECT_NE(
        show.Output().find(
            "warning: music: data/msx/msx.mp3: not a regular file (a named pipe); the show plays "
            "silently"),
        std::string::npos)
        << show.Output();
    fs::remove_all(folder);
}

}  // namespace
