// The music starts with the credits routine (kMusicStartMs into the show), and not before: the
// sound device (SDL's disk driver, writing what it plays to a file) stays silent until then.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "demo/show_timeline.h"
#include "process.h"

namespace fs = std::filesystem;

TEST(MusicStartTest, SoundStaysSilentUntilTheCreditsRoutineStartsTheMusic) {
    const fs::path folder = MakeTempFolder("music");
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    fs::create_directories(folder / "data/msx");
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -f lavfi -i sine=frequency=440:duration=30 "
                           "-ar 44100 -ac 2 -b:a 160k '" +
                           (folder / "data/msx/msx.mp3").string() + "'")
                              .c_str()),
              0);
    const fs::path audio = folder / "audio.raw";
    ChildProcess show((folder / "partyplace").string(), {"--windowed", "--mode", "320x240"},
                      {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio.string()}, folder);
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output();
    // Loading takes a moment, then the intro routine starts the music.
    std::this_thread::sleep_for(std::chrono::milliseconds(kMusicStartMs + 4000));
    CommandOutput("xdotool keydown --window " + window + " Escape");
    EXPECT_EQ(show.Wait(std::chrono::seconds(20)), 0) << show.Output();
    CommandOutput("xdotool keyup Escape");

    // The device plays 16-bit stereo at 44000 Hz, opened before loading began.
    std::ifstream in(audio, std::ios::binary);
    std::vector<std::int16_t> samples;
    for (std::int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) samples.push_back(s);
    std::size_t first = 0;
    while (first < samples.size() && std::abs(samples[first]) < 1000) ++first;
    ASSERT_LT(first, samples.size()) << "the music never started";
    const double firstSoundSeconds = static_cast<double>(first / 2) / 44000.0;
    EXPECT_GE(firstSoundSeconds, kMusicStartMs / 1000.0) << "music before the credits routine";
    fs::remove_all(folder);
}
