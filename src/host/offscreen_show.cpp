// The fixed-step off-screen loop and the stills written from it.
#include "host/offscreen_show.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <deque>

#include "assets/picture_writer.h"
#include "demo/demo_clock.h"
#include "demo/demo_state.h"
#include "demo/scene_routines.h"
#include "demo/show_stats.h"
#include "demo/timeline.h"
#include "host/fullscreen_window.h"
#include "platform/platform.h"

namespace {

std::uint64_t manualTicks = 0;  // the clock's source during an off-screen run

// The first Ctrl-C, SIGTERM or SIGHUP arrives as a close request (platform.h, quit signals).
bool CloseRequested() {
    platform::Event event;
    while (platform::PollEvent(event)) {
        if (event.kind == platform::EventKind::CloseRequest) return true;
    }
    return false;
}

// The cost of a frame with nothing in it: the clear every routine starts with, then the wait
// for the renderer, timed as a drawn frame is. The first few are not kept: they pay for setting
// the renderer up.
std::vector<float> TimeEmptyFrames(int count) {
    constexpr int kWarmUpFrames = 10;
    std::vector<float> frameMs;
    for (int i = -kWarmUpFrames; i < count; ++i) {
        const std::uint64_t start = platform::ReadTicks();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
        if (i >= 0) frameMs.push_back(static_cast<float>(TicksToMs(start, platform::ReadTicks())));
    }
    return frameMs;
}

}  // namespace

int RunOffscreenShow(const OffscreenSettings& settings, const FrameFilter& wanted,
                     const FrameConsumer& consume, std::int64_t* musicStartFrame) {
    if (musicStartFrame) *musicStartFrame = -1;
    if (!platform::InitVideo(true)) {
        std::fprintf(stderr, "partyplace: no video driver could be started, not even off-screen\n");
        return 1;
    }
    Demo.DisplayMode = DisplayModeRecord{settings.width, settings.height, 32, settings.fps};
    ComputeScreenScale();
    manualTicks = 0;
    Demo.ShowClock.SetTickSource([] { return manualTicks; }, platform::kTicksPerSecond);

    WindowSettings window;
    window.kind = WindowKind::Offscreen;
    window.loadingPauseMs = 0;
    if (!OpenFullscreenWindow("OpenGL", settings.width, settings.height, 32, settings.fps,
                              window)) {
        return 1;
    }
    int status = 0;
    {
        platform::OffscreenTarget target;
        if (!target.Create(settings.width, settings.height)) {
            std::fprintf(stderr, "partyplace: the GL driver offers no off-screen framebuffer\n");
            status = 1;
        } else {
            const std::vector<float> floorMs =
                settings.stats ? TimeEmptyFrames(settings.floorFrames) : std::vector<float>{};
            // Black, as the window is after loading: the opening and closing routines do not clear,
            // and the first frame drawn may be any.
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            std::vector<std::uint8_t> rgb;
            FrameTimeLog renderTimes;
            double readBackMs = 0.0;
            std::int64_t readBackFrames = 0;
            // The frames whose reads are in flight, oldest first.
            struct PendingFrame {
                std::int64_t frame;
                double showMs;
            };
            std::deque<PendingFrame> pending;
            const std::size_t inFlight =
                settings.readAhead ? platform::OffscreenTarget::kReadsInFlight : 1;
            bool stopped = false;  // the consumer asked to stop, or a read failed
            // Waits for the oldest read and hands its frame on.
            const auto handOn = [&] {
                const std::uint64_t readStart = platform::ReadTicks();
                const bool readable = target.FinishRead(rgb);
                readBackMs += TicksToMs(readStart, platform::ReadTicks());
                const PendingFrame done = pending.front();
                pending.pop_front();
                if (!readable) {
                    std::fprintf(stderr, "partyplace: the GL driver could not read frame %lld\n",
                                 static_cast<long long>(done.frame));
                    status = 1;
                    stopped = true;
                    return;
                }
                ++readBackFrames;
                if (!consume(done.frame, done.showMs, rgb)) stopped = true;
            };
            for (std::int64_t frame = 0; !stopped; ++frame) {
                // Integer ticks per frame index, so no error accumulates over a long run.
                manualTicks = static_cast<std::uint64_t>(frame) * platform::kTicksPerSecond /
                              static_cast<std::uint64_t>(settings.fps);
                const double showMs = static_cast<double>(frame) * 1000.0 / settings.fps;
                if (CloseRequested()) {
                    status = kInterruptedStatus;
                    break;
                }
                const bool musicWasStarted = Demo.MusicStarted;
                const FrameState state = UpdateFrame();
                if (musicStartFrame && Demo.MusicStarted && !musicWasStarted)
                    *musicStartFrame = frame;
                // A frame nobody reads back is not drawn: the next one drawn is the same without
                // it.
                const bool read = wanted(frame, showMs);
                if (!read) {
                    // The frames in flight go on before the run waits for a later wanted one.
                    while (!pending.empty() && !stopped) handOn();
                    if (!settings.drawEveryFrame) continue;
                }
                const std::uint64_t drawStart = platform::ReadTicks();
                DrawFrame(state);
                if (settings.stats) {
                    glFinish();  // count the rendering itself, not just handing it to the driver
                    renderTimes.Record(state.routine, TicksToMs(drawStart, platform::ReadTicks()));
                }
                if (!read) continue;
                if (!settings.readPixels) {
                    if (!consume(frame, showMs, rgb)) break;
                    continue;
                }
                const std::uint64_t readStart = platform::ReadTicks();
                target.StartRead();
                readBackMs += TicksToMs(readStart, platform::ReadTicks());
                pending.push_back({frame, showMs});
                if (pending.size() >= inFlight) handOn();
            }
            // The last frames drawn are written too, also after an interrupt.
            while (!pending.empty() && !stopped) handOn();
            if (settings.stats) {
                PrintLoadTimes(stdout, Demo.ContentLoadTimes);
                PrintRenderer(stdout);
                if (settings.readPixels) {
                    std::printf("stats: read-back %.2f ms per frame over %lld frames\n",
                                readBackFrames ? readBackMs / readBackFrames : 0.0,
                                static_cast<long long>(readBackFrames));
                }
                double floorMedianMs = 0.0;
                if (!floorMs.empty()) {
                    floorMedianMs = Percentile(floorMs, 0.5);
                    std::printf(
                        "stats: empty frame (the clear alone): %zu frames, median %.2f ms, "
                        "p99 %.2f ms\n",
                        floorMs.size(), floorMedianMs, Percentile(floorMs, 0.99));
                }
                std::printf("stats: render times (frame time of the off-screen run):\n");
                renderTimes.Print(stdout, floorMedianMs);
            }
        }
    }
    CloseFullscreenWindow();
    return status;
}

int WriteStills(const OffscreenSettings& settings, std::vector<std::int64_t> timesMs,
                const std::string& outDir) {
    std::sort(timesMs.begin(), timesMs.end());
    timesMs.erase(std::unique(timesMs.begin(), timesMs.end()), timesMs.end());
    std::size_t next = 0;
    bool writeFailed = false;
    const FrameFilter wanted = [&](std::int64_t, double showMs) {
        return next < timesMs.size() && showMs >= static_cast<double>(timesMs[next]);
    };
    const FrameConsumer consume = [&](std::int64_t, double showMs,
                                      const std::vector<std::uint8_t>& rgb) {
        // One frame can serve several requested times that fall before it.
        while (next < timesMs.size() && showMs >= static_cast<double>(timesMs[next])) {
            const std::string path = outDir + "/shot_" + std::to_string(timesMs[next]) + ".png";
            if (SavePicture(path, rgb, settings.width, settings.height)) {
                std::printf("%s\n", path.c_str());
            } else {
                std::fprintf(stderr, "partyplace: could not write %s\n", path.c_str());
                writeFailed = true;
            }
            ++next;
        }
        return next < timesMs.size();
    };
    if (timesMs.empty()) return 0;
    const std::string problem = platform::PrepareOutputFolder(outDir);
    if (!problem.empty()) {
        std::fprintf(stderr, "partyplace: cannot write stills into %s: %s\n", outDir.c_str(),
                     problem.c_str());
        return 1;
    }
    const int status = RunOffscreenShow(settings, wanted, consume);
    return status != 0 ? status : (writeFailed ? 1 : 0);
}
