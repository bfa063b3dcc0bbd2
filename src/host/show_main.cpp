// Start-up, main loop and shutdown of the show.
#include "host/show_main.h"

#include <cstdio>
#include <string>

#include "assets/warning.h"
#include "demo/demo_clock.h"
#include "demo/demo_state.h"
#include "demo/show_stats.h"
#include "demo/timeline.h"
#include "host/content_check.h"
#include "host/fullscreen_window.h"
#include "host/mode_dialog.h"
#include "host/offscreen_show.h"
#include "host/render_bench.h"
#include "host/split_module_path.h"
#include "host/video_capture.h"
#include "platform/platform.h"

namespace {

constexpr int kMixRateHz = 44000;
constexpr int kSoundChannels = 22;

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

void OpenMusicStream() {
    if (!platform::OpenAudio(kMixRateHz, kSoundChannels)) {
        Warn("sound", "(device)", "no sound device; the show plays silently");
        return;
    }
    Demo.MusicStream = platform::OpenMusic(kMusicPath);
    if (!Demo.MusicStream) Warn("music", kMusicPath, "could not open; the show plays silently");
}

void CloseMusicStream() {
    platform::HaltMusic(Demo.MusicStream);
    platform::FreeMusic(Demo.MusicStream);
    Demo.MusicStream = nullptr;
    platform::CloseAudio();
}

// Without a mode on the command line the user picks one in the mode dialog.
bool AsksForDialog(const Options& options) { return !options.mode && !options.windowed; }

// Fills DisplayMode from the dialog, --mode, or (--windowed alone) a 1024x768 window; false
// when the user cancelled the dialog.
bool ChooseDisplayMode(const Options& options) {
    if (AsksForDialog(options)) return RunDisplayModeDialog() == 1;
    const platform::VideoMode mode = options.mode.value_or(platform::VideoMode{1024, 768, 0, 0});
    Demo.DisplayMode =
        DisplayModeRecord{mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate};
    return true;
}

// The frames of an off-screen run: --size, or the given default size.
OffscreenSettings OffscreenFrames(const Options& options, int defaultWidth, int defaultHeight) {
    const bool sized = options.width > 0;
    return {sized ? options.width : defaultWidth, sized ? options.height : defaultHeight,
            options.fps, options.stats};
}

// frameLog: where frame times go (--stats), or null.
void RunMainLoop(FrameTimeLog* frameLog) {
    std::uint64_t lastFrameEnd = platform::ReadTicks();
    for (;;) {
        platform::Event event;
        if (platform::PollEvent(event)) {
            MainWindowProc(event);
            if (Host.QuitPosted) return;
            continue;
        }
        if (Host.WindowActive == 0) continue;
        // The press, not the held key: a tap's release may already be handled by now.
        if (Host.EscapePressed) return;
        const FrameState frame = UpdateFrame();
        DrawFrame(frame);
        platform::SwapGLBuffers();
        if (frameLog) {
            const std::uint64_t now = platform::ReadTicks();
            frameLog->Record(frame.routine, TicksToMs(lastFrameEnd, now));
            lastFrameEnd = now;
        }
    }
}

}  // namespace

int ShowMain(const Options& options) {
    const std::uint64_t startTicks = platform::ReadTicks();
    RecordBaseDirectory();
    if (options.check) return RunContentCheck();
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
        return CaptureVideo(settings);
    }
    OpenMusicStream();
    if (!platform::InitVideo() || (AsksForDialog(options) && !platform::CanShowDialog())) {
        std::fprintf(
            stderr, "partyplace: no display to show on; --shot and --capture render without one\n");
        CloseMusicStream();
        return 1;
    }
    if (ChooseDisplayMode(options)) {
        ComputeScreenScale();
        WindowSettings settings;
        settings.kind = options.windowed ? WindowKind::Windowed : WindowKind::Fullscreen;
        if (!OpenFullscreenWindow("OpenGL", Demo.DisplayMode.width, Demo.DisplayMode.height,
                                  Demo.DisplayMode.bitsPerPixel, Demo.DisplayMode.refreshRate,
                                  settings)) {
            // Its box has told the user; a show that could not be shown is a failure.
            CloseMusicStream();
            return 1;
        }
        const std::uint64_t firstFrameTicks = platform::ReadTicks();
        FrameTimeLog frameLog;
        RunMainLoop(options.stats ? &frameLog : nullptr);
        if (options.stats) {
            std::printf("stats: start to first frame %.0f ms\n",
                        TicksToMs(startTicks, firstFrameTicks));
            PrintLoadTimes(stdout, Demo.ContentLoadTimes);
            PrintRenderer(stdout);
            frameLog.Print(stdout);
        }
    }
    CloseMusicStream();
    CloseFullscreenWindow();
    return 0;
}
