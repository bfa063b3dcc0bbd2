// Start-up, main loop and shutdown of the show.
#include "host/show_main.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "assets/mp3_frames.h"
#include "assets/warning.h"
#include "demo/demo_clock.h"
#include "demo/demo_state.h"
#include "demo/show_stats.h"
#include "demo/timeline.h"
#include "host/content_check.h"
#include "host/fullscreen_window.h"
#include "host/host_state.h"
#include "host/loading_screen.h"
#include "host/mode_dialog.h"
#include "host/music_device.h"
#include "host/music_sync.h"
#include "host/offscreen_show.h"
#include "host/picture_options.h"
#include "host/render_bench.h"
#include "host/show_player.h"
#include "host/split_module_path.h"
#include "host/capture/join_parts.h"
#include "host/capture/video_capture.h"
#include "platform/platform.h"

namespace {

void RecordBaseDirectory() {
    std::string path = platform::ModulePath();
    std::string folder;
    std::string fileName;
    SplitModulePath(path, folder, fileName);
    Demo.BaseDirectory = folder;
    // Every content path is relative to the program's folder; entering it here means the show
    // finds its data wherever it was started from.
    if (!Demo.BaseDirectory.empty()) platform::SetWorkingDirectory(Demo.BaseDirectory);
}

constexpr const char* kNoDisplay =
    "partyplace: no display to show on; --shot and --capture render without one\n";

// --list-modes: every monitor with its modes; status 1 without a display.
int ListModes() {
    if (!platform::InitVideo()) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }
    std::fputs(DescribeMonitors(ListMonitorModes()).c_str(), stdout);
    platform::QuitVideo();
    return 0;
}

// Sets Host.DisplayMonitor from --display; false after naming a monitor that is not there.
bool ChooseMonitor(const Options& options) {
    if (options.display.empty()) return true;
    const std::vector<platform::Monitor> monitors = platform::ListMonitors();
    if (const std::optional<int> index = FindMonitor(monitors, options.display)) {
        Host.DisplayMonitor = *index;
        return true;
    }
    std::string known;
    for (const platform::Monitor& monitor : monitors) {
        known += (known.empty() ? "" : ", ") + std::to_string(monitor.index) + " " + monitor.name;
    }
    std::fprintf(stderr, "partyplace: --display: no monitor '%s' (there are: %s)\n",
                 options.display.c_str(), known.c_str());
    return false;
}

// Without a mode on the command line the user picks one in the mode dialog.
bool AsksForDialog(const Options& options) { return !options.mode && !options.windowed; }

// Fills DisplayMode from the dialog, --mode, or (--windowed alone) a 1024x768 window; false
// when the user cancelled the dialog.
bool ChooseDisplayMode(const Options& options) {
    if (AsksForDialog(options)) return RunDisplayModeDialog() == 1;
    Demo.DisplayMode = options.mode.value_or(platform::VideoMode{1024, 768, 0, 0});
    return true;
}

// The frames of an off-screen run: --size, or the given default size.
OffscreenSettings OffscreenFrames(const Options& options, int defaultWidth, int defaultHeight) {
    const bool sized = options.width > 0;
    OffscreenSettings frames{sized ? options.width : defaultWidth,
                             sized ? options.height : defaultHeight, options.rate, options.stats};
    frames.supersample = options.supersample;
    frames.motionBlur = options.motionBlur;
    frames.shutter = options.shutter;
    frames.textureFilter = options.textureFilter;
    frames.msaa = options.msaa;
    return frames;
}

// What --stats reports of the main loop: frame times by routine and the longest frame, the frame
// that started the music, placed on the tick counter from the sound device's opening and on the
// show's clock, and how often the music was moved back into step.
class LoopStats {
  public:
    LoopStats(std::uint64_t deviceOpenTicks, bool musicPlayable)
        : deviceOpenTicks_(deviceOpenTicks), lastFrameEnd_(platform::ReadTicks()) {
        musicStart_.playable = musicPlayable;
    }

    // After a seek or --from, which may have started the music without a frame of its own.
    void Seeked(const FrameState& frame, const MusicSync& sync) {
        if (!Demo.MusicStarted || musicStart_.started || !sync.Started()) return;
        musicStart_.started = true;
        musicStart_.bySeek = true;
        musicStart_.afterDeviceOpenMs = TicksToMs(deviceOpenTicks_, platform::ReadTicks());
        musicStart_.showMs = frame.nowMs;
        musicStart_.musicSeconds = (frame.nowMs - sync.StartShowMs()) / 1000.0;
    }

    void BeginFrame() {
        frameStart_ = platform::ReadTicks();
        musicWasStarted_ = Demo.MusicStarted;
    }

    // After the frame's update: notes the frame that started the music first.
    void Updated(const FrameState& frame) {
        if (Demo.MusicStarted && !musicWasStarted_ && !musicStart_.started) {
            musicStart_.started = true;
            musicStart_.afterDeviceOpenMs = TicksToMs(deviceOpenTicks_, frameStart_);
            musicStart_.showMs = frame.nowMs;
            musicStart_.previousFrameShowMs = previousFrameShowMs_;
        }
        previousFrameShowMs_ = frame.nowMs;
    }

    // A frame updated and not drawn (the window is minimised): no frame time of its own, and
    // the next drawn frame's time counts from here.
    void EndUndrawnFrame() { lastFrameEnd_ = platform::ReadTicks(); }

    void EndFrame(const FrameState& frame) {
        const std::uint64_t now = platform::ReadTicks();
        const double frameMs = TicksToMs(lastFrameEnd_, now);
        frames_.Record(frame.routine, frameMs);
        if (frameMs > longest_.frameMs) longest_ = {frameMs, frame.nowMs};
        lastFrameEnd_ = now;
    }

    void Print(std::FILE* out, const MusicSync& sync) const {
        PrintMusicStart(out, musicStart_);
        std::fprintf(out, "stats: longest frame %.1f ms, ending at show time %.1f ms\n",
                     longest_.frameMs, longest_.showMs);
        if (musicStart_.started) {
            std::fprintf(out,
                         "stats: music moved back into step %d times (largest drift %.0f ms)\n",
                         sync.Realignments(), sync.LargestDriftMs());
        }
        frames_.Print(out);
    }

  private:
    struct LongestFrame {
        double frameMs = 0.0;
        float showMs = 0.0f;
    };

    std::uint64_t deviceOpenTicks_;
    std::uint64_t lastFrameEnd_;
    std::uint64_t frameStart_ = 0;
    float previousFrameShowMs_ = 0.0f;
    bool musicWasStarted_ = false;
    FrameTimeLog frames_;
    LongestFrame longest_;
    MusicStartTime musicStart_;
};

// Starts following the music on the frame that started it, then moves it back to the show's
// position whenever it has drifted.
void KeepMusicInStep(MusicSync& sync, const FrameState& frame) {
    if (!Demo.MusicStarted || !Demo.MusicStream) return;
    if (!sync.Started()) {
        sync.Start(frame.nowMs);
        return;
    }
    const double position = platform::MusicPositionSeconds(Demo.MusicStream);
    if (const std::optional<double> target = sync.Observe(frame.nowMs, frame.stepMs, position)) {
        platform::MoveMusic(Demo.MusicStream, *target);
    }
}

// While the window is minimised nothing can be seen: the loop waits for the window's events
// instead of drawing, and steps the show on (the clock, the music's start and its step) whenever
// the wait ends, at least this often, and on the first millisecond of the music's start.
constexpr int kIdleStepMs = 100;

int IdleWaitMs() {
    if (Demo.MusicStarted) return kIdleStepMs;
    const double untilMusicMs = kMusicStartMs - static_cast<double>(Demo.ShowClock.Now());
    // The music starts on the first frame past its start time.
    return std::clamp(static_cast<int>(std::ceil(untilMusicMs)) + 1, 1, kIdleStepMs);
}

// One frame's update: the clock, the show's state, the sound device kept and the music kept in
// step.
FrameState StepShow(MusicDevice& device, MusicSync& sync, LoopStats* stats) {
    if (stats) stats->BeginFrame();
    const FrameState frame = UpdateFrame();
    if (stats) stats->Updated(frame);
    device.KeepAlive(frame, sync);
    KeepMusicInStep(sync, frame);
    return frame;
}

// While paused the loop waits for keys this long at most before it looks whether the time line
// is due to go.
constexpr int kPausedWaitMs = 20;

// Draws the frame with the player's time line over it and puts it on the screen.
void ShowFrame(const FrameState& frame, ShowPlayer& player) {
    DrawFrame(frame);
    player.DrawOverlay(frame);
    platform::SwapGLBuffers();
    player.FrameShown(frame);
}

// stats: where frame times and the music start go (--stats), or null. shown: the frame on the
// screen (the one --from started at before the first).
void RunMainLoop(MusicDevice& device, MusicSync& sync, LoopStats* stats, ShowPlayer& player,
                 FrameState shown) {
    for (;;) {
        platform::Event event;
        const bool minimised = Host.WindowActive == 0;
        const bool paused = player.Paused();
        const bool got = minimised ? platform::WaitEvent(event, IdleWaitMs())
                         : paused  ? platform::WaitEvent(event, kPausedWaitMs)
                                   : platform::PollEvent(event);
        if (got) {
            if (event.kind == platform::EventKind::KeyDown &&
                player.HandleKey(event.key, event.repeat, shown)) {
                continue;
            }
            MainWindowProc(event);
            if (Host.QuitPosted) return;
            continue;
        }
        if (player.SeekPending()) {
            shown = player.FinishSeek(sync);
            if (stats) {
                stats->Seeked(shown, sync);
                // The replay of a seek is not a frame's time.
                stats->EndUndrawnFrame();
            }
        }
        if (minimised) {
            if (paused) continue;
            StepShow(device, sync, stats);
            if (stats) stats->EndUndrawnFrame();
            continue;
        }
        // The press, not the held key: a tap's release may already be handled by now.
        if (Host.EscapePressed) return;
        if (paused) {
            // The picture stands; it is drawn again only for the time line or a seek.
            if (player.NeedsDraw()) ShowFrame(shown, player);
            // Nor is a pause.
            if (stats) stats->EndUndrawnFrame();
            continue;
        }
        shown = StepShow(device, sync, stats);
        ShowFrame(shown, player);
        if (stats) stats->EndFrame(shown);
    }
}

}  // namespace

int ShowMain(const Options& options) {
    const std::uint64_t startTicks = platform::ReadTicks();
    platform::WatchQuitSignals();
    RecordBaseDirectory();
    if (options.check) return RunContentCheck();
    if (options.listModes) return ListModes();
    // Parts already hold the frames: a join reads no content but the music.
    if (!options.joinPaths.empty()) return JoinParts(options.joinPaths);
    // Every other mode plays the show, which is nothing without its content.
    if (!ContentFolderUsable()) return 1;
    if (options.bench) return RunBench(OffscreenFrames(options, 1024, 768));
    if (!options.shotTimesMs.empty()) {
        return WriteStills(OffscreenFrames(options, 1024, 768), options.shotTimesMs,
                           options.outDir);
    }
    if (!options.capturePath.empty()) {
        CaptureSettings settings;
        settings.frames = OffscreenFrames(options, 1280, 720);
        settings.fromMs = options.fromMs;
        settings.toMs = options.toMs;
        settings.outputPath = options.capturePath;
        settings.jobs = options.jobs;
        settings.format = options.captureFormat;
        settings.partNumber = options.partNumber;
        settings.partCount = options.partCount;
        settings.partFirstFrame = options.partFirstFrame;
        settings.partFrameCount = options.partFrameCount;
        settings.partStatusPath = options.partStatusPath;
        settings.partParentPid = options.partParentPid;
        return CaptureVideo(settings);
    }
    MusicDevice device;
    const std::uint64_t deviceOpenTicks = device.Open();
    if (!platform::InitVideo() || (AsksForDialog(options) && !platform::CanShowDialog())) {
        std::fputs(kNoDisplay, stderr);
        device.Close();
        return 1;
    }
    if (!ChooseMonitor(options)) {
        device.Close();
        platform::QuitVideo();
        return 2;
    }
    if (ChooseDisplayMode(options)) {
        ComputeScreenScale();
        WindowSettings settings;
        settings.kind = options.windowed ? WindowKind::Windowed : WindowKind::Fullscreen;
        settings.display = Host.DisplayMonitor;
        settings.samples = options.msaa;
        if (!OpenFullscreenWindow("OpenGL", Demo.DisplayMode.width, Demo.DisplayMode.height,
                                  Demo.DisplayMode.bitsPerPixel, Demo.DisplayMode.refreshRate,
                                  settings)) {
            // Its box has told the user; a show that could not be shown is a failure.
            device.Close();
            return 1;
        }
        if (!UsePictureOptions(options.textureFilter, options.msaa, platform::WindowSamples())) {
            device.Close();
            CloseFullscreenWindow();
            return 2;
        }
        BeginLoadingScreen();
        LoadContentShowingProgress();
        const std::uint64_t firstFrameTicks = platform::ReadTicks();
        LoopStats stats(deviceOpenTicks, Demo.MusicStream != nullptr);
        MusicSync sync;
        ShowPlayer player;
        FrameState shown;
        if (options.fromMs > 0) {
            shown = player.SeekTo(options.fromMs, sync);
            stats.Seeked(shown, sync);
        }
        RunMainLoop(device, sync, options.stats ? &stats : nullptr, player, shown);
        if (options.stats) {
            std::printf("stats: start to first frame %.0f ms\n",
                        TicksToMs(startTicks, firstFrameTicks));
            PrintLoadTimes(stdout, Demo.ContentLoadTimes);
            PrintRenderer(stdout);
            stats.Print(stdout, sync);
            player.PrintStats(stdout);
        }
    }
    device.Close();
    CloseFullscreenWindow();
    return 0;
}
