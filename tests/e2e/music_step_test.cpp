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
#include "support/stepped_tone.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMusicSeconds = 30;

fs::path ProgramFolder(const std::string& tag) {
    const fs::path folder = MakeTempFolder(tag);
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    fs::create_directories(folder / "data/msx");
    return folder;
}

std::vector<std::string> DiskAudio(const fs::path& audio) {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio.string()};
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
    ASSERT_TRUE(WriteSteppedTone(folder / "data/msx/msx.mp3", kMusicSeconds));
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
