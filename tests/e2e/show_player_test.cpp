// The real-time show's player controls as a user meets them: --from, and Space, Home, Page Down
// Right and F3 pressed in the window, against the stills of the same show times.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "assets/image_buffer.h"
#include "demo/show_timeline.h"
#include "demo/timeline.h"
#include "host/frame_rate.h"
#include "process.h"
#include "support/picture_compare.h"
#include "support/private_display.h"
#include "support/stepped_tone.h"
#include "x11_grab.h"
#include "routine_frames.h"
#include "x11_keys.h"

namespace fs = std::filesystem;

namespace {

// Pixels of the two pictures (RGB, same size) that differ by more than tolerance in a channel.
int DifferentPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                    int tolerance) {
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (std::size_t i = 0; i < a.size(); i += 3) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(a[i + c] - b[i + c]) > tolerance) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// Where the first few differing pixels are and what they hold, for a failure's message.
std::string DescribeDifferences(const std::vector<std::uint8_t>& a,
                                const std::vector<std::uint8_t>& b, int width, int tolerance) {
    std::string text;
    int shown = 0;
    for (std::size_t i = 0; i + 2 < std::min(a.size(), b.size()) && shown < 8; i += 3) {
        bool differs = false;
        for (std::size_t c = 0; c < 3; ++c) differs |= std::abs(a[i + c] - b[i + c]) > tolerance;
        if (!differs) continue;
        const std::size_t pixel = i / 3;
        text += "(" + std::to_string(pixel % width) + "," + std::to_string(pixel / width) +
                "): " + std::to_string(a[i]) + " " + std::to_string(a[i + 1]) + " " +
                std::to_string(a[i + 2]) + " against " + std::to_string(b[i]) + " " +
                std::to_string(b[i + 1]) + " " + std::to_string(b[i + 2]) + "\n";
        ++shown;
    }
    return text;
}

// The seconds of the music the device played, in order, each once: a second counts when two
// 50 ms pieces in a row read it (a piece cut by the start or a move can read as any tone).
std::vector<int> SecondsPlayed(const fs::path& audio) {
    const std::vector<int> pieces = MusicSeconds(LeftChannel(audio));
    std::vector<int> played;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const int second = pieces[i];
        if (second < 0 || second != pieces[i - 1]) continue;
        if (played.empty() || played.back() != second) played.push_back(second);
    }
    return played;
}

// The show time each seek of a --stats report landed on (--from's first), in order.
std::vector<double> SeekLandings(const std::string& output) {
    static const std::regex line(
        "stats: seek to -?[0-9]+ ms: first frame at show time ([0-9.]+) ms");
    std::vector<double> landings;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
         it != std::sregex_iterator(); ++it) {
        landings.push_back(std::stod((*it)[1]));
    }
    return landings;
}

std::string Join(const std::vector<int>& values) {
    std::string text;
    for (const int value : values) text += std::to_string(value) + " ";
    return text;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Taps a key as xdotool does, so that the window gets the key whatever its focus.
void Key(const std::string& window, const std::string& key) {
    CommandOutput("xdotool key --window " + window + " " + key);
    Sleep(400);
}

// Home, then Page Down four times: the first frame of routine 3; Right: 10 s on. The target frame
// is the stills' first frame at or after the whole ms below its time.
constexpr int kSeekRoutine = 3;
const std::int64_t kSeekTargetMs =
    static_cast<std::int64_t>(
        FrameRate{}.FrameMs(FrameRate{}.FirstFrameAtOrAfter(SceneStartTimes[kSeekRoutine] + 1))) +
    10'000;
static_assert(SceneStartTimes[kSeekRoutine] + 10'100 < SceneStartTimes[kSeekRoutine + 1]);

// The window's picture and the off-screen still's differ in a few scattered pixels (about 30 of
// 76800 here) even on the same frame; the frame next to it differs far more.
constexpr int kScatteredPixels = 80;

// Pauses the show past its loading screen and seeks to kSeekTargetMs.
void PauseAndSeekToTheTarget(const std::string& window) {
    Sleep(10'000);
    Key(window, "space");
    Key(window, "Home");
    for (int i = 0; i <= kSeekRoutine; ++i) Key(window, "Next");
    Key(window, "Right");
}

// The 320x240 still of the show time, with the picture options given.
std::optional<DecodedPicture> Still(const fs::path& folder, std::int64_t ms,
                                    const std::vector<std::string>& options) {
    const fs::path out = folder / ("still" + std::to_string(options.size()));
    fs::create_directories(out);
    std::vector<std::string> arguments{"--shot", std::to_string(ms), "--size", "320x240",
                                       "--out",  out.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    ChildProcess still(PARTYPLACE_BINARY, arguments, {"DISPLAY="}, folder);
    if (still.Wait(std::chrono::seconds(120)) != 0) {
        ADD_FAILURE() << still.Output();
        return std::nullopt;
    }
    return DecodePicture((out / ("shot_" + std::to_string(ms) + ".png")).c_str());
}

}  // namespace

// --from in the real-time show: no frame of the routines before it is drawn, and its own
// routine's frames are.
TEST(ShowPlayerTest, FromStartsTheRealTimeShowAtThatTime) {
    const fs::path folder = MakeTempFolder("from");
    const int routine = 6;
    const std::int64_t fromMs = SceneStartTimes[routine] + 1'000;
    ASSERT_LT(fromMs + 8'000, SceneStartTimes[routine + 1]);
    ChildProcess show(
        PARTYPLACE_BINARY,
        {"--windowed", "--mode", "320x240", "--stats", "--from", std::to_string(fromMs)},
        {"SDL_AUDIODRIVER=dummy"}, folder);
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(60), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output();
    // Loading, then a few seconds of the show.
    Sleep(12'000);
    TapKey(window, "Escape");
    ASSERT_EQ(show.Wait(std::chrono::seconds(30)), 0) << show.Output();
    const std::string output = show.Output();
    for (int earlier = 0; earlier < routine; ++earlier) {
        EXPECT_EQ(RoutineFrames(output, earlier), 0) << "routine " << earlier << "\n" << output;
    }
    EXPECT_GT(RoutineFrames(output, routine), 0) << output;
    fs::remove_all(folder);
}

// Paused, a seek shows the frame a still of the target time shows (every state replayed as a
// straight run has it), with the time line over it for two seconds and nothing of it after; the
// picture then stands, F3 draws the frame-time graph over it and F3 again takes it away. Keys in a
// burst go where all of them lead.
TEST(ShowPlayerTest, PausedSeekShowsTheStillOfItsTimeAndStands) {
    const fs::path folder = MakeTempFolder("seek");
    const std::int64_t targetMs = kSeekTargetMs;
    const std::optional<DecodedPicture> expected = Still(folder, targetMs, {});
    ASSERT_TRUE(expected);

    ChildProcess show(PARTYPLACE_BINARY, {"--windowed", "--mode", "320x240", "--stats"},
                      {"SDL_AUDIODRIVER=dummy"}, folder);
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(60), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output();
    PauseAndSeekToTheTarget(window);
    const WindowPicture withTimeLine = GrabWindow(window);
    Sleep(2'500);
    const WindowPicture after = GrabWindow(window);
    Sleep(1'000);
    const WindowPicture later = GrabWindow(window);
    Key(window, "F3");
    const WindowPicture withGraph = GrabWindow(window);
    Key(window, "F3");
    const WindowPicture graphOff = GrabWindow(window);
    // Keys faster than replays (a held arrow repeats so): each leads on from the one before, and
    // together they make one seek, or a few, not one each.
    CommandOutput("xdotool key --window " + window +
                  " --delay 0 Home Right Right Right Right Right Right");
    Sleep(1'000);
    TapKey(window, "Escape");
    ASSERT_EQ(show.Wait(std::chrono::seconds(30)), 0) << show.Output();

    ASSERT_EQ(after.width, expected->width) << show.Output();
    ASSERT_EQ(after.height, expected->height);
    EXPECT_LE(DifferentPixels(after.rgb, expected->bytes, 2), kScatteredPixels)
        << "the paused seek to " << targetMs << " ms is not the still\n"
        << DescribeDifferences(after.rgb, expected->bytes, after.width, 2) << show.Output();
    EXPECT_GT(DifferentPixels(withTimeLine.rgb, expected->bytes, 2), 10 * kScatteredPixels)
        << "no time line over the picture after the key";
    EXPECT_EQ(DifferentPixels(later.rgb, after.rgb, 0), 0) << "the paused picture moved";
    EXPECT_GT(DifferentPixels(withGraph.rgb, later.rgb, 2), 10 * kScatteredPixels)
        << "F3 drew no frame-time graph";
    EXPECT_EQ(DifferentPixels(graphOff.rgb, later.rgb, 0), 0) << "F3 again left the graph there";
    EXPECT_NE(show.Output().find("stats: seek to " + std::to_string(targetMs) + " ms"),
              std::string::npos)
        << show.Output();
    EXPECT_NE(show.Output().find("stats: seek to 60000 ms: first frame at show time 60000.0 ms"),
              std::string::npos)
        << show.Output();
    int stepsOnTheWay = 0;
    for (const int stepMs : {10'000, 20'000, 30'000, 40'000, 50'000}) {
        stepsOnTheWay += show.Output().find("stats: seek to " + std::to_string(stepMs) + " ms") !=
                         std::string::npos;
    }
    EXPECT_LT(stepsOnTheWay, 5) << "a seek for every key\n" << show.Output();
    fs::remove_all(folder);
}

// With --msaa 4 the window itself is multisampled: paused on a frame, its edges are about as near
// a 4x4-supersampled still of that frame as those of the still drawn with --msaa 4, and nearer
// than the plain still's. (The
// window and the off-screen target take their samples at places of their own, so the two pictures
// are not the same.)
TEST(ShowPlayerTest, MultisampledWindowHasTheMultisampledStillsEdges) {
    const fs::path folder = MakeTempFolder("msaa_window");
    const std::optional<DecodedPicture> plain = Still(folder, kSeekTargetMs, {});
    const std::optional<DecodedPicture> smooth = Still(folder, kSeekTargetMs, {"--msaa", "4"});
    const std::optional<DecodedPicture> reference =
        Still(folder, kSeekTargetMs, {"--supersample", "4"});
    ASSERT_TRUE(plain && smooth && reference);

    ChildProcess show(PARTYPLACE_BINARY, {"--windowed", "--mode", "320x240", "--msaa", "4"},
                      {"SDL_AUDIODRIVER=dummy"}, folder);
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(60), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output();
    PauseAndSeekToTheTarget(window);
    Sleep(2'500);  // the time line gone
    const WindowPicture picture = GrabWindow(window);
    TapKey(window, "Escape");
    ASSERT_EQ(show.Wait(std::chrono::seconds(30)), 0) << show.Output();

    ASSERT_EQ(picture.rgb.size(), reference->bytes.size()) << show.Output();
    // The edges: where multisampling changed the still.
    const std::vector<bool> edges = ChangedPixels(plain->bytes, smooth->bytes);
    const double plainError = MeanLargestChannelError(plain->bytes, reference->bytes, edges);
    const double stillError = MeanLargestChannelError(smooth->bytes, reference->bytes, edges);
    const double windowError = MeanLargestChannelError(picture.rgb, reference->bytes, edges);
    // Measured: 27.1 plain, 20.8 the --msaa 4 still, 21.1 the window.
    ASSERT_LT(stillError, plainError * 0.9) << "--msaa 4 did not smooth the still's edges";
    EXPECT_LT(windowError, (plainError + stillError) / 2.0)
        << "edges against the 4x4 supersampled still: the window " << windowError
        << ", the --msaa 4 still " << stillError << ", the plain still " << plainError;
    fs::remove_all(folder);
}

// The music follows --from and a seek to within a frame: a music whose second k is a tone of its
// own says where the device played it from. It starts where --from put the show (25.5 s into the
// music); Left takes it back 10 s as it plays; a Left while paused moves it to where the frame it
// landed on is, heard from the resume on.
TEST(ShowPlayerTest, MusicPlaysFromTheFrameOfFromAndOfASeek) {
    const fs::path folder = MakeTempFolder("seek_music");
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    fs::create_directories(folder / "data/msx");
    ASSERT_TRUE(WriteSteppedTone(folder / "data/msx/msx.mp3", 40));
    PrivateDisplay display(folder);
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start: " << display.Log();
    const fs::path audio = folder / "audio.raw";
    ChildProcess show((folder / "partyplace").string(),
                      {"--windowed", "--mode", "320x240", "--stats", "--from",
                       std::to_string(kMusicStartMs + 25'500)},
                      {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio.string()}, folder);
    const std::string window = display.WaitForWindowOf(show.Pid(), std::chrono::seconds(30));
    ASSERT_FALSE(window.empty()) << show.Output();
    std::vector<int> played;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (played.size() < 3 && std::chrono::steady_clock::now() < end) {
        Sleep(200);
        played = SecondsPlayed(audio);
    }
    ASSERT_GE(played.size(), 3u) << Join(played) << show.Output();
    const auto key = [&](const std::string& name, int thenMs) {
        display.Run("xdotool key --window " + window + " " + name);
        Sleep(thenMs);
    };
    key("Left", 2'500);
    key("space", 500);
    key("Left", 1'000);
    key("space", 2'500);
    key("Escape", 0);
    ASSERT_EQ(show.Wait(std::chrono::seconds(30)), 0) << show.Output();

    const std::vector<double> landings = SeekLandings(show.Output());
    ASSERT_EQ(landings.size(), 3u) << show.Output();
    const std::vector<std::int16_t> samples = LeftChannel(audio);
    const std::vector<std::size_t> starts = SoundStarts(samples);
    ASSERT_GE(starts.size(), 2u) << "no sound, or no silence while paused";
    // A straight run at the stills' step starts the music on the first frame after its start
    // time; the music is where that run's is on the frame a seek lands on.
    const FrameRate rate;
    const double musicStartFrameMs = rate.FrameMs(rate.FirstFrameAtOrAfter(kMusicStartMs + 1));
    const double frameMs = rate.FrameMs(1);
    EXPECT_NEAR(MusicMsAt(samples, starts.front()), landings[0] - musicStartFrameMs, frameMs)
        << "the music after --from";
    EXPECT_NEAR(MusicMsAt(samples, starts.back()), landings[2] - musicStartFrameMs, frameMs)
        << "the music after the seek while paused";
    // --stats names the seek that started the music: --from's.
    std::smatch start;
    const std::string output = show.Output();
    ASSERT_TRUE(std::regex_search(
        output, start,
        std::regex("stats: music started by a seek [0-9.]+ ms after the sound device opened, "
                   "([0-9.]+) s into the music, on the frame at show time ([0-9.]+) ms")))
        << output;
    EXPECT_DOUBLE_EQ(std::stod(start[2]), landings[0]);
    EXPECT_NEAR(std::stod(start[1]) * 1000.0, landings[0] - musicStartFrameMs, 1.0);
    // Each Left took the music back by 10 s, give or take the second the key fell in.
    played = SecondsPlayed(audio);
    std::vector<int> jumps;
    for (std::size_t i = 1; i < played.size(); ++i) {
        if (played[i] < played[i - 1]) jumps.push_back(played[i] - played[i - 1]);
    }
    ASSERT_EQ(jumps.size(), 2u) << Join(played);
    for (const int jump : jumps) EXPECT_NEAR(jump, -10, 1) << Join(played);
    fs::remove_all(folder);
}
