// The real program in a window under X: it opens, runs without its content files, ends with status
// 0 on Escape (held or tapped, also while loading) and on a close request, and ends with status 1
// after the "ERROR" boxes of a window that could not be opened. One walk-through on an X server
// of its own looks at what a user sees and hears, from the loading screen to an Escape tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>

#include "demo/content.h"
#include "demo/demo_state.h"
#include "demo/timeline.h"
#include "host/loading_screen.h"
#include "support/headless_weston.h"
#include "support/private_display.h"
#include "process.h"
#include "support/test_pictures.h"
#include "support/tiny_show.h"
#include "x11_close.h"
#include "x11_grab.h"
#include "routine_frames.h"
#include "x11_keys.h"
#include "x11_properties.h"

namespace fs = std::filesystem;

namespace {

// A folder holding only a copy of the program.
fs::path ProgramFolder() {
    const fs::path folder = MakeTempFolder("bare");
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    return folder;
}

// The program beside an empty data folder, so it finds no content file at all (without the
// folder it would not play).
fs::path BareProgramFolder() {
    const fs::path folder = ProgramFolder();
    fs::create_directory(folder / "data");
    return folder;
}

// The program with the forge's data: loading takes seconds, so a key pressed as soon as the
// window shows falls inside it.
fs::path ForgeDataFolder() {
    const fs::path folder = ProgramFolder();
    fs::create_directory_symlink(PARTYPLACE_DATA_DIR, folder / "data");
    return folder;
}

std::vector<std::string> DiskAudio(const fs::path& folder) {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (folder / "audio.raw").string()};
}

struct Rgb {
    std::uint8_t r, g, b;
};

bool Near(const std::uint8_t* pixel, const Rgb& colour, int tolerance) {
    return std::abs(pixel[0] - colour.r) <= tolerance &&
           std::abs(pixel[1] - colour.g) <= tolerance && std::abs(pixel[2] - colour.b) <= tolerance;
}

std::string Describe(const WindowPicture& picture, int x, int y) {
    const std::uint8_t* p = picture.At(x, y);
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(p[0]) +
           "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// The show's band in window rows (top first), from the program's own layout for the picture's
// size; GL counts its rows from the bottom.
struct Rows {
    int top, bottom;  // bottom: the first row below the band
};
Rows BandRows(const WindowPicture& picture) {
    Demo.DisplayMode = platform::VideoMode{picture.width, picture.height, 0, 0};
    ComputeScreenScale();
    const BandViewport band = LetterboxBand();
    return {picture.height - band.y - band.height, picture.height - band.y};
}

// The first pixel of the bars above and below the band that is not black, described; empty when
// the bars are black.
std::string LitBarPixel(const WindowPicture& picture) {
    const Rows band = BandRows(picture);
    for (int y = 0; y < picture.height; ++y) {
        if (y >= band.top && y < band.bottom) continue;
        for (int x = 0; x < picture.width; ++x) {
            if (!Near(picture.At(x, y), {0, 0, 0}, 8)) return Describe(picture, x, y);
        }
    }
    return {};
}

// The walk-through's pictures have colours far apart, so each stage is told by its colour.
constexpr Rgb kLoadingBackground{255, 128, 0};
constexpr Rgb kProgressPicture{0, 255, 255};  // unlike the background: the pause shows none
constexpr Rgb kOpeningPicture{0, 0, 160};     // brightens to white over the opening routine
constexpr Rgb kIntroScreen{0, 255, 0};        // on the hall's big screen in routine 1

bool SolidPicture(const fs::path& path, int width, int height, const Rgb& colour) {
    const std::uint8_t c[3] = {colour.r, colour.g, colour.b};
    return WriteTestPicture(path.string(), width, height, 3, TwoBandPicture(width, height, c, c));
}

// The program with the tiny data folder, its loading and opening pictures in the colours above
// and a loud tone as music.
fs::path WalkThroughFolder() {
    const fs::path folder = BareProgramFolder();
    EXPECT_TRUE(tiny_show::WriteData(folder / "data"));
    EXPECT_TRUE(SolidPicture(folder / kLoadingBackgroundPath, kLoadingBackgroundWidth,
                             kLoadingBackgroundHeight, kLoadingBackground));
    for (int i = 0; i < kProgressPictureCount; ++i) {
        EXPECT_TRUE(SolidPicture(folder / ProgressPicturePath(i), kProgressPictureSize,
                                 kProgressPictureSize, kProgressPicture));
    }
    EXPECT_TRUE(SolidPicture(folder / OpeningPictureSource.path, 32, 32, kOpeningPicture));
    EXPECT_TRUE(SolidPicture(folder / "data/2d/intro_screen.jpg", 16, 16, kIntroScreen));
    EXPECT_EQ(std::system(("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=30 "
                           "-ar 44100 -ac 2 -b:a 160k '" +
                           (folder / kMusicPath).string() + "'")
                              .c_str()),
              0);
    return folder;
}

// What one grab of the walk-through's window shows.
enum class Stage { Other, LoadingPause, Opening, Hall };

Stage Classify(const WindowPicture& picture) {
    // The loading screen's background alone, over the whole window: no progress picture yet.
    bool background = true;
    for (std::size_t i = 0; background && i < picture.rgb.size(); i += 3) {
        background = Near(&picture.rgb[i], kLoadingBackground, 12);
    }
    if (background) return Stage::LoadingPause;

    // The opening picture fills the band evenly: blue plus the same amount of red, green and blue.
    const Rows band = BandRows(picture);
    const std::uint8_t* centre = picture.At(picture.width / 2, (band.top + band.bottom) / 2);
    const Rgb middle{centre[0], centre[1], centre[2]};
    bool even = true;
    for (int y = band.top + 2; even && y < band.bottom - 2; y += 8) {
        for (int x = 0; even && x < picture.width; x += 8) even = Near(picture.At(x, y), middle, 6);
    }
    if (even && std::abs(middle.r - middle.g) <= 8 && middle.b >= 150 && middle.b + 8 >= middle.r) {
        return Stage::Opening;
    }

    // The hall: cleared to black, the big screen showing the intro picture.
    int black = 0;
    int introScreen = 0;
    for (int y = band.top; y < band.bottom; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.At(x, y);
            black += Near(p, {0, 0, 0}, 8) ? 1 : 0;
            introScreen += p[1] > 100 && p[0] < 40 && p[2] < 40 ? 1 : 0;
        }
    }
    return black > 1000 && introScreen > 1000 ? Stage::Hall : Stage::Other;
}

// Polls a file every millisecond on a thread of its own and notes, on the steady clock, when it
// was first seen and when it first had each later size.
class FileGrowthWatch {
  public:
    struct Step {
        std::chrono::steady_clock::time_point at;
        std::uintmax_t size;
    };

    explicit FileGrowthWatch(fs::path path) : path_(std::move(path)), thread_([this] { Run(); }) {}
    ~FileGrowthWatch() { Stop(); }

    std::vector<Step> Stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
        return steps_;
    }

  private:
    void Run() {
        while (running_) {
            std::error_code error;
            const std::uintmax_t size = fs::file_size(path_, error);
            if (!error && (steps_.empty() || size != steps_.back().size)) {
                steps_.push_back({std::chrono::steady_clock::now(), size});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    fs::path path_;
    std::atomic<bool> running_{true};
    std::vector<Step> steps_;
    std::thread thread_;  // last: starts once the members above are made
};

// The show opens the sound device for 16-bit stereo at 44000 Hz with a buffer of 1024 frames.
// SDL's disk driver writes each buffer to a file, then sleeps SDL_DISKAUDIODELAY ms (set by the
// walk-through to the buffer's length in whole ms, as SDL would), so the file grows at about the
// pace a device plays. Its writes go through stdio, which holds every other buffer back until
// the next: the file grows by two buffers every two sleeps.
constexpr double kDeviceFramesPerMs = 44.0;
constexpr std::uintmax_t kDeviceBufferBytes = 1024 * 4;
constexpr int kDiskAudioDelayMs = 23;

// When the sound device opened, on the steady clock, from the growth of the driver's file: no
// later than the file was first seen, and no later than n - 1 sleeps before it was seen with n
// buffers, so a first poll that came late is mended by the later ones.
std::chrono::steady_clock::time_point DeviceOpenedAt(
    const std::vector<FileGrowthWatch::Step>& steps) {
    std::chrono::steady_clock::time_point opened = steps.front().at;
    for (const FileGrowthWatch::Step& step : steps) {
        const std::uintmax_t buffers = step.size / kDeviceBufferBytes;
        if (buffers < 2) continue;
        opened = std::min(opened, step.at - std::chrono::milliseconds(kDiskAudioDelayMs) *
                                                static_cast<int>(buffers - 1));
    }
    return opened;
}

// The place of the first sample above a quiet level in the disk driver's file, in frames of the
// device's output.
std::optional<std::size_t> FirstLoudFrame(const fs::path& audio) {
    std::ifstream in(audio, std::ios::binary);
    std::size_t index = 0;
    for (std::int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s); ++index) {
        if (std::abs(s) >= 1000) return index / 2;
    }
    return std::nullopt;
}

// The frames of output the file showed at a moment, as last seen before it.
std::size_t FramesShownAt(const std::vector<FileGrowthWatch::Step>& steps,
                          std::chrono::steady_clock::time_point moment) {
    std::uintmax_t size = 0;
    for (const FileGrowthWatch::Step& step : steps) {
        if (step.at > moment) break;
        size = step.size;
    }
    return static_cast<std::size_t>(size / 4);
}

}  // namespace

TEST(ShowWindowTest, EscapeEndsTheShowWithStatusZeroEvenWithoutData) {
    const fs::path folder = BareProgramFolder();
    ChildProcess show((folder / "partyplace").string(), {"--windowed", "--mode", "640x480"},
                      DiskAudio(folder), folder);
    ASSERT_TRUE(show.Started());
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output();
    // Frames keep coming while nothing is pressed.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(show.Running()) << show.Output();
    EXPECT_EQ(CommandOutput("xdotool getwindowgeometry " + window + " | grep Geometry"),
              "  Geometry: 640x480");

    // Held down until the show has ended (taps have their own test).
    CommandOutput("xdotool keydown --window " + window + " Escape");
    EXPECT_EQ(show.Wait(std::chrono::seconds(20)), 0) << show.Output();
    CommandOutput("xdotool keyup Escape");
    // The missing music is named once; the show still ran.
    EXPECT_NE(show.Output().find("data/msx/msx.mp3"), std::string::npos) << show.Output();
    fs::remove_all(folder);
}

TEST(ShowWindowTest, CloseRequestEndsTheShowWithStatusZero) {
    const fs::path folder = BareProgramFolder();
    ChildProcess show((folder / "partyplace").string(), {"--windowed", "--mode", "640x480"},
                      DiskAudio(folder), folder);
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output();
    ASSERT_TRUE(SendCloseRequest(window));
    EXPECT_EQ(show.Wait(std::chrono::seconds(20)), 0) << show.Output();
    fs::remove_all(folder);
}

TEST(ShowWindowTest, BadOptionValueIsNamedWithStatusTwo) {
    const fs::path folder = MakeTempFolder("options");
    ChildProcess show(PARTYPLACE_BINARY, {"--mode", "huge"}, {}, folder);
    EXPECT_EQ(show.Wait(std::chrono::seconds(10)), 2);
    EXPECT_NE(show.Output().find("'huge'"), std::string::npos) << show.Output();
    fs::remove_all(folder);
}

// A tap is a press and a release that the program takes in one pass of its event pump: here
// both wait in the queue while the content loads, and the press alone must end the show before
// its first frame. (A tap between two frames ends the walk-through below.)
TEST(ShowWindowTest, EscapeTapDuringLoadingEndsTheShowBeforeItsFirstFrame) {
    const fs::path folder = ForgeDataFolder();
    ChildProcess show((folder / "partyplace").string(),
                      {"--windowed", "--mode", "640x480", "--stats"}, DiskAudio(folder), folder);
    ASSERT_TRUE(show.Started());
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output();
    ASSERT_TRUE(TapKey(window, "Escape"));
    EXPECT_EQ(show.Wait(std::chrono::seconds(30)), 0) << show.Output();
    EXPECT_EQ(RoutineFrames(show.Output(), 0), 0)
        << "a press during loading ends the show before its first frame\n"
        << show.Output();
    fs::remove_all(folder);
}

// Every failure to open the window is shown in its own box and the program then ends with
// status 1: a show that could not be shown is a failure.
TEST(ShowWindowTest, WindowFailuresShowTheirBoxesAndEndWithStatusOne) {
    // Xvfb offers one mode: its screen's size and depth (24 bits here).
    std::string screen = CommandOutput("xdotool getdisplaygeometry");
    std::replace(screen.begin(), screen.end(), ' ', 'x');
    const std::vector<std::string> refused = {"Unable To Run In Fullscreen!",
                                              "Program Will Now Quit"};
    struct Case {
        const char* failure;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        std::vector<std::string> boxes;
    } cases[] = {
        {"no GL library",
         {"--windowed", "--mode", "640x480"},
         {"SDL_OPENGL_LIBRARY=/nonexistent"},
         {"Window Creation Error."}},
        {"a size the display does not have", {"--mode", "800x600"}, {}, refused},
        {"a depth the display does not have", {"--mode", screen + "x16"}, {}, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        const fs::path folder = BareProgramFolder();
        std::vector<std::string> environment = DiskAudio(folder);
        environment.insert(environment.end(), c.environment.begin(), c.environment.end());
        ChildProcess show((folder / "partyplace").string(), c.args, environment, folder);
        ASSERT_TRUE(show.Started());
        for (const std::string& text : c.boxes) {
            const std::string box = WaitForWindow("ERROR", std::chrono::seconds(30), show.Pid());
            ASSERT_FALSE(box.empty()) << "no box saying " << text << "\n" << show.Output();
            // Wait for this box to go before looking for the next one. A box that is mapped but
            // not yet taking keys drops the first Return, so it is pressed again until it goes.
            const std::string search = "xdotool search --all --onlyvisible --pid " +
                                       std::to_string(show.Pid()) + " --name '^ERROR$'";
            for (int i = 0; i < 100 && CommandOutput(search) == box; ++i) {
                if (i % 10 == 0) CommandOutput("xdotool windowfocus --sync " + box + " key Return");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            ASSERT_NE(CommandOutput(search), box) << "the box saying " << text << " stayed";
        }
        EXPECT_EQ(show.Wait(std::chrono::seconds(20)), 1) << show.Output();
        // The same texts, in the same order, on stderr.
        const std::string log = show.Output();
        std::size_t from = 0;
        for (const std::string& text : c.boxes) {
            const std::size_t at = log.find("ERROR: " + text, from);
            ASSERT_NE(at, std::string::npos) << text << "\n" << log;
            from = at + 1;
        }
        fs::remove_all(folder);
    }
}

// --mode with a size alone takes the display's best mode of that size, whatever its depth.
TEST(ShowWindowTest, ModeOfTheScreensSizeAlonePlaysFullscreen) {
    std::string screen = CommandOutput("xdotool getdisplaygeometry");
    std::replace(screen.begin(), screen.end(), ' ', 'x');
    const fs::path folder = BareProgramFolder();
    ChildProcess show((folder / "partyplace").string(), {"--mode", screen}, DiskAudio(folder),
                      folder);
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output();
    EXPECT_EQ(CommandOutput("xdotool getwindowgeometry " + window + " | grep Geometry"),
              "  Geometry: " + screen);
    CommandOutput("xdotool key --window " + window + " Escape");
    EXPECT_EQ(show.Wait(std::chrono::seconds(30)), 0) << show.Output();
    EXPECT_EQ(show.Output().find("ERROR"), std::string::npos) << show.Output();
    fs::remove_all(folder);
}

// A user's view of a windowed run over the tiny data, on an X server of its own: the loading
// screen's background alone during the pause before loading, the show's first frame with black
// bars around the opening picture, that picture brightening from grab to grab for most of its
// 3 s, then a frame of the hall, and an Escape tap ending the show. The music must start on
// routine 1's first frame by the show's clock, and be heard within 150 ms of that frame, neither
// earlier nor later.
TEST(ShowWalkThroughTest, LoadingScreenOpeningHallMusicAndEscapeTapAsAUserMeetsThem) {
    const fs::path folder = WalkThroughFolder();
    PrivateDisplay display(folder, "1024x768x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start: " << display.Log();
    const fs::path audio = folder / "audio.raw";
    FileGrowthWatch audioWatch(audio);
    std::vector<std::string> environment = DiskAudio(folder);
    environment.push_back("SDL_DISKAUDIODELAY=" + std::to_string(kDiskAudioDelayMs));
    ChildProcess show((folder / "partyplace").string(),
                      {"--windowed", "--mode", "640x480", "--stats"}, environment, folder);
    ASSERT_TRUE(show.Started());
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output() << "X server " << display.Name()
                                 << (display.Running() ? " (running):\n" : " (ended):\n")
                                 << display.Log();

    // Grab until the hall shows, keeping the first grab of each stage in the order seen and the
    // white the opening routine had added at each of its grabs (the red channel of its centre).
    WindowPicture pause, opening, hall;
    std::vector<int> openingWhite;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (hall.rgb.empty() && std::chrono::steady_clock::now() < end && show.Running()) {
        WindowPicture grab = GrabWindow(window);
        if (grab.rgb.empty()) continue;
        switch (Classify(grab)) {
            case Stage::LoadingPause:
                if (pause.rgb.empty() && opening.rgb.empty()) pause = std::move(grab);
                break;
            case Stage::Opening:
                openingWhite.push_back(grab.At(grab.width / 2, grab.height / 2)[0]);
                if (opening.rgb.empty()) opening = std::move(grab);
                break;
            case Stage::Hall:
                hall = std::move(grab);
                break;
            case Stage::Other:
                break;
        }
        // Grabs are costly for the X server; the show's frames should not wait on them.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(pause.rgb.empty())
        << "no grab before the show showed the loading screen's background alone";
    ASSERT_FALSE(opening.rgb.empty()) << "no frame of the opening routine seen\n" << show.Output();
    ASSERT_EQ(opening.width, 640);
    ASSERT_EQ(opening.height, 480);
    // The loading screen covered the whole window; the show draws only the band.
    const Rows band = BandRows(opening);
    ASSERT_GT(band.top, 0);
    ASSERT_LT(band.bottom, opening.height);
    EXPECT_EQ(LitBarPixel(opening), "") << "bar pixel of the opening's first grab";
    ASSERT_GE(openingWhite.size(), 2u);
    for (std::size_t i = 1; i < openingWhite.size(); ++i) {
        EXPECT_GE(openingWhite[i], openingWhite[i - 1] - 6) << "the opening picture darkened";
    }
    EXPECT_GE(openingWhite.back() - openingWhite.front(), 40)
        << "the opening picture did not brighten";
    // At full white after 3000 ms: the hall came only after most of the opening's 3 s.
    EXPECT_GE(openingWhite.back(), 170) << "the hall came before the opening had run its time";
    ASSERT_FALSE(hall.rgb.empty()) << "no frame of the hall seen\n" << show.Output();
    EXPECT_EQ(LitBarPixel(hall), "") << "bar pixel of the hall's first grab";

    // Some sound of routine 1 in the file, then a tap (press and release in one batch).
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_TRUE(TapKey(window, "Escape"));
    EXPECT_EQ(show.Wait(std::chrono::seconds(30)), 0) << show.Output();
    const std::vector<FileGrowthWatch::Step> audioSteps = audioWatch.Stop();
    const std::string output = show.Output();
    EXPECT_GT(RoutineFrames(output, 0), 0) << output;
    EXPECT_GT(RoutineFrames(output, 1), 0) << output;

    // The music. --stats names the frame that started it: how long after the sound device opened
    // it began, and where the show's clock stood on it and on the frame before. It must be the
    // first frame of routine 1, and the tone's first loud sample must come within 150 ms of the
    // device's output from it, neither earlier nor later. The file shows how much the device had
    // played by then (its growth is polled every millisecond, and the device's opening is taken
    // from that growth too, so a poll that came late once does not shift every time after it).
    // What separates the two, all late:
    //  - the music waits for the next buffer the driver mixes (up to 23 ms);
    //  - stdio holds every other buffer back, so the file may show up to two buffers less than
    //    the device had played (up to 46 ms);
    //  - the MP3 decoder may give the encoder's delay (about 25 ms) as silence first.
    // Measured: 0 to 70 ms. It is counted in the device's output, not in time on the clock: on a
    // loaded machine the driver's sleeps overrun and its file falls behind real time (200 to
    // 530 ms by the fifth to eighth second with four busy loops on two cores), and the time from
    // the frame to the write holding the tone went from 25 ms to over 150 ms at a load average
    // of 16, as the driver's thread woke late.
    for (const FileGrowthWatch::Step& step : audioSteps) {
        ASSERT_EQ(step.size % kDeviceBufferBytes, 0u) << "the driver wrote part of a buffer";
    }
    const std::optional<std::size_t> loudFrame = FirstLoudFrame(audio);
    ASSERT_TRUE(loudFrame) << "the music never started\n" << output;
    std::smatch stats;
    ASSERT_TRUE(std::regex_search(
        output, stats,
        std::regex(R"(stats: music started ([\d.]+) ms after the sound device opened, on the )"
                   R"(frame at show time ([\d.]+) ms \(the frame before: ([\d.]+) ms\))")))
        << output;
    const double musicAfterOpenMs = std::stod(stats[1]);
    const double musicShowMs = std::stod(stats[2]);
    const double frameBeforeShowMs = std::stod(stats[3]);
    // A routine runs once the show time has passed its start; the times are printed to 0.1 ms,
    // so a first frame at 3000.04 ms reads 3000.0.
    EXPECT_GE(musicShowMs, SceneStartTimes[1]) << "the music started before routine 1";
    EXPECT_LE(frameBeforeShowMs, SceneStartTimes[1])
        << "the music started after routine 1's first frame";
    const std::chrono::steady_clock::time_point opened = DeviceOpenedAt(audioSteps);
    const std::size_t playedAtFrame = FramesShownAt(
        audioSteps, opened + std::chrono::microseconds(static_cast<long>(musicAfterOpenMs * 1000)));
    const double loudAfterFrameMs =
        (static_cast<double>(*loudFrame) - static_cast<double>(playedAtFrame)) / kDeviceFramesPerMs;
    EXPECT_NEAR(loudAfterFrameMs, 0.0, 150.0)
        << "the device's output from the frame that started the music to the tone's first loud "
           "sample, in ms; the file showed "
        << playedAtFrame / kDeviceFramesPerMs << " ms of output at that frame, and was first seen "
        << std::chrono::duration<double, std::milli>(audioSteps.front().at - opened).count()
        << " ms after the device opened, with " << audioSteps.front().size << " bytes";
    // However the driver was paced, the device played silence all through the opening.
    EXPECT_GE(static_cast<double>(*loudFrame) / kDeviceFramesPerMs, SceneStartTimes[1]);
    fs::remove_all(folder);
}

namespace {

// A window that the window manager resizes (or maximises, or tiles) is laid out as a mode of its
// new size would be: the band spans the new width, its top row is drawn, and the bars stay black.
// Resized while the loading screen is up, before the first frame: the opening picture fills the
// band evenly, so any part of it left undrawn shows.
TEST(ShowResizeTest, ResizedWindowIsFilledAsAModeOfItsNewSize) {
    const fs::path folder = WalkThroughFolder();
    PrivateDisplay display(folder, "1024x768x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start: " << display.Log();
    ChildProcess show((folder / "partyplace").string(), {"--windowed", "--mode", "640x480"},
                      DiskAudio(folder), folder);
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output() << display.Log();
    // The window opens centred; at the screen's corner all of the larger window can be grabbed.
    display.Run("xdotool windowmove --sync " + window + " 0 0 windowsize " + window + " 900 600");

    WindowPicture opening;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (opening.rgb.empty() && std::chrono::steady_clock::now() < end && show.Running()) {
        WindowPicture grab = GrabWindow(window);
        if (grab.width == 900 && grab.height == 600 && Classify(grab) == Stage::Opening) {
            opening = std::move(grab);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(opening.rgb.empty())
        << "no 900x600 grab with the opening picture filling the band\n"
        << show.Output();
    const Rows band = BandRows(opening);
    const std::uint8_t* centre = opening.At(450, (band.top + band.bottom) / 2);
    const Rgb middle{centre[0], centre[1], centre[2]};
    for (const auto& [x, y] : {std::pair{0, band.top},
                               {450, band.top},
                               {899, band.top},
                               {899, (band.top + band.bottom) / 2},
                               {899, band.bottom - 1}}) {
        EXPECT_TRUE(Near(opening.At(x, y), middle, 12)) << Describe(opening, x, y);
    }
    EXPECT_EQ(LitBarPixel(opening), "") << "bar pixel of the resized window";

    ASSERT_TRUE(TapKey(window, "Escape"));
    EXPECT_EQ(show.Wait(std::chrono::seconds(30)), 0) << show.Output();
    fs::remove_all(folder);
}

}  // namespace

// The processor time the process's main thread has used so far, in seconds (its audio and GL
// driver threads left out).
double MainThreadCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold spaces: utime and
    // stime are the 12th and 13th of them.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i >= 12) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Minimised, the show is seen nowhere: its loop waits for the window's events instead of
// drawing, yet the show goes on, and the music starts on time. Unmapped as a window manager
// minimises it (SDL reports that as minimised) as soon as it shows, during loading; 4 s of its
// main thread's processor time are measured once the content has loaded; the window stays
// minimised until the music is heard, then comes back and draws the hall.
TEST(ShowMinimisedTest, WaitsWithoutDrawingAndStartsTheMusicOnTime) {
    const fs::path folder = WalkThroughFolder();
    PrivateDisplay display(folder, "1024x768x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start: " << display.Log();
    ChildProcess show((folder / "partyplace").string(),
                      {"--windowed", "--mode", "640x480", "--stats"}, DiskAudio(folder), folder);
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output() << display.Log();
    display.Run("xdotool windowunmap " + window);

    // The tiny data loads in about a second after the loading screen's one-second pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const double cpuBefore = MainThreadCpuSeconds(show.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const double cpuSeconds = MainThreadCpuSeconds(show.Pid()) - cpuBefore;
    // A loop that polls without a pause keeps its thread busy: 1 to 4 s here, by the load of
    // the machine. Waiting, it wakes ten times a second.
    EXPECT_LT(cpuSeconds, 0.2) << "the main thread's processor time in 4 s while minimised";

    const fs::path audio = folder / "audio.raw";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!FirstLoudFrame(audio) && std::chrono::steady_clock::now() < end && show.Running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(FirstLoudFrame(audio)) << "the music did not start while minimised\n"
                                       << show.Output();
    display.Run("xdotool windowmap " + window);
    WindowPicture hall;
    while (hall.rgb.empty() && std::chrono::steady_clock::now() < end && show.Running()) {
        WindowPicture grab = GrabWindow(window);
        if (!grab.rgb.empty() && Classify(grab) == Stage::Hall) hall = std::move(grab);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(hall.rgb.empty()) << "the restored window did not show the hall";
    ASSERT_TRUE(TapKey(window, "Escape"));
    EXPECT_EQ(show.Wait(std::chrono::seconds(30)), 0) << show.Output();

    // The update that started the music came on the first millisecond of routine 1, not when
    // the window came back.
    std::smatch stats;
    const std::string output = show.Output();
    ASSERT_TRUE(
        std::regex_search(output, stats, std::regex(R"(on the frame at show time ([\d.]+) ms)")))
        << output;
    EXPECT_GE(std::stod(stats[1]), SceneStartTimes[1]);
    EXPECT_LE(std::stod(stats[1]), SceneStartTimes[1] + 20.0) << output;
    fs::remove_all(folder);
}

TEST(ShowXWaylandTest, FullscreenModeTheOutputDoesNotSwitchToFillsTheScreen) {
    const fs::path folder = WalkThroughFolder();
    const HeadlessWeston weston(folder);
    ASSERT_FALSE(weston.XDisplay().empty()) << "weston did not start XWayland:\n" << weston.Log();
    const char* previous = std::getenv("DISPLAY");
    const std::string restore = previous ? previous : "";
    setenv("DISPLAY", weston.XDisplay().c_str(), 1);
    std::vector<std::string> environment = weston.Environment();
    environment.push_back("SDL_AUDIODRIVER=dummy");
    ChildProcess show((folder / "partyplace").string(), {"--mode", "800x600"}, environment, folder);
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    // The loading screen covers the whole screen from the start (loading reads no events), and
    // so does the show's band from its first frame.
    WindowPicture pause, opening;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!window.empty() && opening.rgb.empty() && std::chrono::steady_clock::now() < end &&
           show.Running()) {
        WindowPicture grab = GrabWindow(window);
        const Stage stage = grab.rgb.empty() ? Stage::Other : Classify(grab);
        if (stage == Stage::LoadingPause && pause.rgb.empty()) pause = std::move(grab);
        if (stage == Stage::Opening) opening = std::move(grab);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string output = show.Output();
    if (!window.empty()) TapKey(window, "Escape");
    const int status = show.Wait(std::chrono::seconds(30));
    setenv("DISPLAY", restore.c_str(), 1);
    ASSERT_FALSE(window.empty()) << output << weston.Log();
    EXPECT_FALSE(pause.rgb.empty()) << "no grab with the loading screen covering the window";
    ASSERT_FALSE(opening.rgb.empty()) << "no grab with the opening picture filling the band\n"
                                      << output;
    EXPECT_EQ(opening.width, 1024);
    EXPECT_EQ(opening.height, 768);
    const Rows band = BandRows(opening);
    for (const auto& [x, y] : {std::pair{0, band.top}, {1023, band.top}, {1023, band.bottom - 1}}) {
        EXPECT_FALSE(Near(opening.At(x, y), {0, 0, 0}, 8)) << Describe(opening, x, y);
    }
    EXPECT_EQ(LitBarPixel(opening), "") << "bar pixel";
    EXPECT_EQ(status, 0) << output;
}

namespace {

// The window's size on the screen, "640x480", as xdotool reports it.
std::string WindowSize(const std::string& window) {
    return CommandOutput("xdotool getwindowgeometry " + window + " | sed -n 's/^  Geometry: //p'");
}

// Whether the show's band, laid out for the picture's size, holds a pixel that is not black.
bool BandIsLit(const WindowPicture& picture) {
    const Rows band = BandRows(picture);
    for (int y = band.top; y < band.bottom; y += 4) {
        for (int x = 0; x < picture.width; x += 4) {
            if (!Near(picture.At(x, y), {0, 0, 0}, 8)) return true;
        }
    }
    return false;
}

// Waits until the window has the size; false after the deadline.
bool WaitForSize(const std::string& window, const std::string& size) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        if (WindowSize(window) == size) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace

// A windowed show opens centred on its monitor, tells the desktop its class and carries the
// forged icon, so docks show the desktop entry's icon. Xvfb has no window manager to move it.
TEST(ShowWindowPlaceTest, OpensCentredWithItsClassAndIcon) {
    const fs::path folder = BareProgramFolder();
    fs::create_directory_symlink(fs::path(PARTYPLACE_DATA_DIR).parent_path() / "icons",
                                 folder / "icons");
    PrivateDisplay display(folder, "1024x768x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start: " << display.Log();
    // Under another file name: the class is the program's, not its file's.
    fs::rename(folder / "partyplace", folder / "show");
    ChildProcess show((folder / "show").string(), {"--windowed", "--mode", "640x480"},
                      DiskAudio(folder), folder);
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    ASSERT_FALSE(window.empty()) << show.Output() << display.Log();
    EXPECT_EQ(display.Run("xdotool getwindowgeometry " + window + " | sed -n 2,3p"),
              "  Position: 192,144 (screen: 0)\n  Geometry: 640x480");
    EXPECT_EQ(WindowClass(window), "partyplace");
    const WindowIconSize icon = WindowIcon(window);
    EXPECT_EQ(icon.width, 64);
    EXPECT_EQ(icon.height, 64);
    ASSERT_TRUE(TapKey(window, "Escape"));
    EXPECT_EQ(show.Wait(std::chrono::seconds(30)), 0) << show.Output();
    fs::remove_all(folder);
}

// F11 and Alt+Enter take a window to full screen and back, on a desktop whose window manager
// does what they ask (weston's, through XWayland): full screen, the show covers the 1024x768
// output with its band and black bars, and goes on drawing; back in a window, the window has the
// mode's size again.
TEST(ShowFullscreenKeysTest, F11AndAltEnterToggleBetweenWindowAndFullScreen) {
    const fs::path folder = WalkThroughFolder();
    const HeadlessWeston weston(folder);
    ASSERT_FALSE(weston.XDisplay().empty()) << "weston did not start XWayland:\n" << weston.Log();
    const char* previous = std::getenv("DISPLAY");
    const std::string restore = previous ? previous : "";
    setenv("DISPLAY", weston.XDisplay().c_str(), 1);
    std::vector<std::string> environment = weston.Environment();
    environment.push_back("SDL_AUDIODRIVER=dummy");
    ChildProcess show((folder / "partyplace").string(), {"--windowed", "--mode", "640x480"},
                      environment, folder);
    const std::string window = WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid());
    std::vector<std::string> failures;
    const auto expect = [&failures](bool ok, const std::string& what) {
        if (!ok) failures.push_back(what);
    };
    if (!window.empty()) {
        expect(WaitForSize(window, "640x480"), "the window did not open at 640x480");
        struct Step {
            const char* keys;
            const char* size;
        } steps[] = {{"F11", "1024x768"},
                     {"F11", "640x480"},
                     {"alt+Return", "1024x768"},
                     {"alt+Return", "640x480"}};
        for (const Step& step : steps) {
            CommandOutput(std::string("xdotool key --window ") + window + " " + step.keys);
            expect(WaitForSize(window, step.size), std::string("after ") + step.keys +
                                                       " the window is " + WindowSize(window) +
                                                       ", not " + step.size);
            if (std::string(step.size) != "1024x768") continue;
            // Full screen: two grabs of the whole output a little apart, laid out for its size
            // and different (the show goes on).
            WindowPicture first, second;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (second.rgb.empty() && std::chrono::steady_clock::now() < end) {
                WindowPicture grab = GrabWindow(window);
                const bool whole = grab.width == 1024 && grab.height == 768 &&
                                   LitBarPixel(grab).empty() && BandIsLit(grab);
                if (whole && first.rgb.empty()) {
                    first = std::move(grab);
                } else if (whole && grab.rgb != first.rgb) {
                    second = std::move(grab);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            expect(!second.rgb.empty(), std::string("after ") + step.keys +
                                            " no two different grabs of the show covering "
                                            "the output with black bars");
        }
        TapKey(window, "Escape");
    }
    const int status = show.Wait(std::chrono::seconds(30));
    setenv("DISPLAY", restore.c_str(), 1);
    ASSERT_FALSE(window.empty()) << show.Output() << weston.Log();
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    EXPECT_EQ(status, 0) << show.Output();
    fs::remove_all(folder);
}
