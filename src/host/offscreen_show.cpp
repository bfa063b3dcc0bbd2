// The fixed-step off-screen loop and the stills written from it.
#include "host/offscreen_show.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <optional>

#include "assets/picture_writer.h"
#include "demo/demo_clock.h"
#include "demo/demo_state.h"
#include "demo/scene_routines.h"
#include "demo/show_stats.h"
#include "demo/timeline.h"
#include "demo/update_state.h"
#include "host/fullscreen_window.h"
#include "host/loading_screen.h"
#include "host/picture_options.h"
#include "host/supersample.h"
#include "platform/platform.h"

namespace {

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

// The run as it is drawn: supersampled, at that many times the size in each direction.
OffscreenSettings DrawingSettings(const OffscreenSettings& settings) {
    OffscreenSettings drawing = settings;
    drawing.width *= settings.supersample;
    drawing.height *= settings.supersample;
    return drawing;
}

// Opens the hidden window at the run's size, with the show laid out for the drawing's size and
// its clock on the run's fixed step. False after saying what failed.
bool OpenOffscreenWindow(const OffscreenSettings& settings) {
    if (!platform::InitVideo(true)) {
        std::fprintf(stderr, "partyplace: no video driver could be started, not even off-screen\n");
        return false;
    }
    const OffscreenSettings drawing = DrawingSettings(settings);
    const int refreshHz = static_cast<int>(std::lround(settings.rate.FramesPerSecond()));
    Demo.DisplayMode = platform::VideoMode{drawing.width, drawing.height, 32, refreshHz};
    ComputeScreenScale();
    // The run gives the clock every frame's time; no ticks are counted.
    Demo.ShowClock.SetTickSource([] { return std::uint64_t{0}; }, platform::kTicksPerSecond);
    Demo.ShowClock.SetNowMs(0.0);

    WindowSettings window;
    window.kind = WindowKind::Offscreen;
    // Nothing is drawn into the window itself: a supersampled run's stays at the run's size, which
    // the window system can always make, and holds no buffers of the drawing's size.
    if (!OpenFullscreenWindow("OpenGL", settings.width, settings.height, 32, refreshHz, window)) {
        return false;
    }
    // The viewport a window of the drawing's size starts with.
    if (settings.supersample > 1) ResizeViewport(drawing.width, drawing.height);
    return true;
}

// Gives the show's clock the time of sub-frame subFrame (0 to motionBlur - 1) of frame's shutter
// and returns it in ms. The shutter is open for settings.shutter of a frame and closes at the
// frame's own time: sub-frame j of K lies at t - shutter * frame * (K - 1 - j) / K, so the K times
// are evenly spaced and the last is the frame's own. Exact where the rate and shutter make whole
// ms (25 fps, 4 sub-frames, shutter 0.5: 15, 10, 5 and 0 ms before the frame); never before 0.
double StepClockToSubFrame(std::int64_t frame, const OffscreenSettings& settings, int subFrame) {
    const FrameRate& rate = settings.rate;
    const int later = settings.motionBlur - 1 - subFrame;
    const double earlierMs = settings.shutter * later * 1000.0 * static_cast<double>(rate.den) /
                             (static_cast<double>(rate.num) * settings.motionBlur);
    const double subFrameMs = std::max(0.0, rate.FrameMs(frame) - earlierMs);
    Demo.ShowClock.SetNowMs(subFrameMs);
    return subFrameMs;
}

// The frames drawn for the consumer, read back from the target with up to kReadsInFlight reads
// outstanding (one without readAhead) and handed on in order. It takes no more frames once the
// consumer has asked to stop or a read has failed.
class FrameHandOff {
  public:
    FrameHandOff(platform::OffscreenTarget& target, const OffscreenSettings& settings,
                 const FrameConsumer& consume)
        : target_(target),
          consume_(consume),
          readPixels_(settings.readPixels),
          inFlight_(settings.readAhead ? platform::OffscreenTarget::kReadsInFlight : 1) {}

    // The frame just drawn: its read is started, and the oldest frame handed on once the reads
    // in flight are as many as allowed. Without readPixels it is handed on at once, without
    // pixels.
    void Take(std::int64_t frame, double showMs) {
        if (!readPixels_) {
            if (!consume_(frame, showMs, rgb_)) stopped_ = true;
            return;
        }
        const std::uint64_t readStart = platform::ReadTicks();
        target_.StartRead();
        readBackMs_ += TicksToMs(readStart, platform::ReadTicks());
        pending_.push_back({frame, showMs});
        if (pending_.size() >= inFlight_) HandOnOldest();
    }

    // Hands on every frame still in flight, oldest first.
    void Drain() {
        while (!pending_.empty() && !stopped_) HandOnOldest();
    }

    bool Stopped() const { return stopped_; }
    bool ReadFailed() const { return readFailed_; }
    // The time spent starting reads and waiting for them, and the frames read back.
    double ReadBackMs() const { return readBackMs_; }
    std::int64_t FramesReadBack() const { return framesReadBack_; }

  private:
    struct PendingFrame {
        std::int64_t frame;
        double showMs;
    };

    // Waits for the oldest read and hands its frame on.
    void HandOnOldest() {
        const std::uint64_t readStart = platform::ReadTicks();
        const bool readable = target_.FinishRead(rgb_);
        readBackMs_ += TicksToMs(readStart, platform::ReadTicks());
        const PendingFrame done = pending_.front();
        pending_.pop_front();
        if (!readable) {
            std::fprintf(stderr, "partyplace: the GL driver could not read frame %lld\n",
                         static_cast<long long>(done.frame));
            readFailed_ = true;
            stopped_ = true;
            return;
        }
        ++framesReadBack_;
        if (!consume_(done.frame, done.showMs, rgb_)) stopped_ = true;
    }

    platform::OffscreenTarget& target_;
    const FrameConsumer& consume_;
    const bool readPixels_;
    const std::size_t inFlight_;
    std::deque<PendingFrame> pending_;  // the frames whose reads are in flight, oldest first
    std::vector<std::uint8_t> rgb_;
    bool stopped_ = false;
    bool readFailed_ = false;
    double readBackMs_ = 0.0;
    std::int64_t framesReadBack_ = 0;
};

// What --stats measures while an off-screen run plays.
struct RenderStats {
    std::vector<float> floorMs;                // frames of nothing but the clear (floorFrames)
    FrameTimeLog renderTimes;                  // each frame drawn, by routine, up to glFinish
    std::optional<FragmentCounter> fragments;  // with countFragments
};

// Draws the frame; with stats, waits for the renderer and records the frame's time and, when
// they are counted, the fragments it let through the depth test.
void DrawFrameTimed(const FrameState& state, RenderStats* stats) {
    const std::uint64_t drawStart = platform::ReadTicks();
    if (stats && stats->fragments) stats->fragments->Begin();
    DrawFrame(state);
    if (!stats) return;
    glFinish();  // count the rendering itself, not just handing it to the driver
    stats->renderTimes.Record(state.routine, TicksToMs(drawStart, platform::ReadTicks()));
    if (stats->fragments) {
        stats->renderTimes.RecordFragments(state.routine, stats->fragments->End());
    }
}

// The pictures of a blurred frame before its own, drawn and handed off: each is the show as a
// plain run has it at the frame before, updated once to the sub-frame's time. The show is put
// back after each, so that the frame's own update, and every later one, starts from the state of
// a plain run, and the last picture of the shutter is the plain frame itself.
void DrawSubFramesBefore(std::int64_t frame, const OffscreenSettings& settings,
                         FrameHandOff& handOff, RenderStats* stats) {
    const ShowUpdateState plain = SaveShowUpdateState();
    for (int subFrame = 0; subFrame + 1 < settings.motionBlur; ++subFrame) {
        const double subFrameMs = StepClockToSubFrame(frame, settings, subFrame);
        DrawFrameTimed(UpdateFrame(), stats);
        handOff.Take(frame, subFrameMs);
        RestoreShowUpdateState(plain);
    }
    StepClockToFrame(Demo.ShowClock, frame, settings.rate);
}

// The fixed-step loop: frames 0, 1, 2, ... are each updated, and drawn and handed off when
// wanted (after their shutter's sub-frames with motion blur), until the hand-off stops. True
// when a quit request ended it.
bool PlayFrames(const OffscreenSettings& settings, const FrameFilter& wanted, FrameHandOff& handOff,
                RenderStats* stats, std::int64_t* musicStartFrame) {
    for (std::int64_t frame = 0; !handOff.Stopped(); ++frame) {
        const double showMs = StepClockToFrame(Demo.ShowClock, frame, settings.rate);
        if (CloseRequested()) return true;
        // A frame nobody reads back is not drawn: the next one drawn is the same without it.
        const bool read = wanted(frame, showMs);
        if (read && settings.motionBlur > 1) DrawSubFramesBefore(frame, settings, handOff, stats);
        const bool musicWasStarted = Demo.MusicStarted;
        const FrameState state = UpdateFrame();
        if (musicStartFrame && Demo.MusicStarted && !musicWasStarted) *musicStartFrame = frame;
        if (!read) {
            // The frames in flight go on before the run waits for a later wanted one.
            handOff.Drain();
            if (!settings.drawEveryFrame) continue;
        }
        DrawFrameTimed(state, stats);
        if (read) handOff.Take(frame, showMs);
    }
    return false;
}

// --stats of an off-screen run: load times, the GL renderer, the read-back time, the empty
// frame's floor and the render times by routine.
void PrintOffscreenStats(const OffscreenSettings& settings, const RenderStats& stats,
                         const FrameHandOff& handOff) {
    PrintLoadTimes(stdout, Demo.ContentLoadTimes);
    PrintRenderer(stdout);
    if (settings.readPixels) {
        const std::int64_t frames = handOff.FramesReadBack();
        std::printf("stats: read-back %.2f ms per frame over %lld frames\n",
                    frames ? handOff.ReadBackMs() / frames : 0.0, static_cast<long long>(frames));
    }
    double floorMedianMs = 0.0;
    if (!stats.floorMs.empty()) {
        floorMedianMs = Percentile(stats.floorMs, 0.5);
        std::printf(
            "stats: empty frame (the clear alone): %zu frames, median %.2f ms, p99 %.2f ms\n",
            stats.floorMs.size(), floorMedianMs, Percentile(stats.floorMs, 0.99));
    }
    std::printf("stats: render times (frame time of the off-screen run):\n");
    const BandViewport band = LetterboxBand();
    stats.renderTimes.Print(stdout, floorMedianMs, static_cast<double>(band.width) * band.height);
}

// Plays the loaded show into an off-screen target of the run's size; returns the exit status.
int PlayIntoTarget(const OffscreenSettings& settings, const FrameFilter& wanted,
                   const FrameConsumer& consume, std::int64_t* musicStartFrame) {
    platform::OffscreenTarget target;
    if (!target.Create(settings.width, settings.height, true, settings.msaa)) {
        std::fprintf(stderr, "partyplace: the GL driver offers no off-screen framebuffer\n");
        return 1;
    }
    RenderStats stats;
    if (settings.stats) stats.floorMs = TimeEmptyFrames(settings.floorFrames);
    if (settings.stats && settings.countFragments) {
        stats.fragments.emplace();
        // Without occlusion queries no fragments column at all, rather than one of zeros.
        if (!stats.fragments->Available()) stats.fragments.reset();
    }
    // Black, as the window is after loading: the opening and closing routines do not clear, and
    // the first frame drawn may be any.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    FrameHandOff handOff(target, settings, consume);
    const bool interrupted =
        PlayFrames(settings, wanted, handOff, settings.stats ? &stats : nullptr, musicStartFrame);
    // The last frames drawn are written too, also after an interrupt.
    handOff.Drain();
    if (settings.stats) PrintOffscreenStats(settings, stats, handOff);
    if (handOff.ReadFailed()) return 1;
    return interrupted ? kInterruptedStatus : 0;
}

// False after naming the GL driver's limit that a target of the drawing size would pass.
bool DrawingSizeFits(const OffscreenSettings& drawing) {
    GLint renderbufferSide = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &renderbufferSide);
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    const int side = std::max(drawing.width, drawing.height);
    const char* limit = nullptr;
    int most = 0;
    if (renderbufferSide > 0 && side > renderbufferSide) {
        limit = "GL_MAX_RENDERBUFFER_SIZE";
        most = renderbufferSide;
    } else if (drawing.width > viewport[0] || drawing.height > viewport[1]) {
        limit = "GL_MAX_VIEWPORT_DIMS";
        most = drawing.width > viewport[0] ? viewport[0] : viewport[1];
    }
    if (!limit) return true;
    std::fprintf(stderr,
                 "partyplace: cannot draw %dx%d: the GL driver's %s is %d; choose a smaller "
                 "--size or --supersample\n",
                 drawing.width, drawing.height, limit, most);
    return false;
}

// The consumer of the pictures drawn. With supersampling or motion blur, a frame's pictures are
// added up in average and their mean handed on at the run's size, with the time of the last
// (the frame's own); otherwise each picture is the frame.
FrameConsumer AverageEachFrame(const OffscreenSettings& settings, const FrameConsumer& consume,
                               FrameAverage& average, std::vector<std::uint8_t>& rgb) {
    if (settings.supersample == 1 && settings.motionBlur == 1) return consume;
    return [&settings, &consume, &average, &rgb](std::int64_t frame, double showMs,
                                                 const std::vector<std::uint8_t>& picture) {
        average.Add(picture);
        if (average.Count() < settings.motionBlur) return true;
        average.Take(rgb);
        return consume(frame, showMs, rgb);
    };
}

}  // namespace

double StepClockToFrame(DemoClock& clock, std::int64_t frame, const FrameRate& rate) {
    const double showMs = rate.FrameMs(frame);
    clock.SetNowMs(showMs);
    return showMs;
}

int RunOffscreenShow(const OffscreenSettings& settings, const FrameFilter& wanted,
                     const FrameConsumer& consume, std::int64_t* musicStartFrame) {
    if (musicStartFrame) *musicStartFrame = -1;
    if (!OpenOffscreenWindow(settings)) return 1;
    const OffscreenSettings drawing = DrawingSettings(settings);
    if (!DrawingSizeFits(drawing) || !UsePictureOptions(settings.textureFilter, settings.msaa,
                                                        platform::MaxOffscreenSamples())) {
        CloseFullscreenWindow();
        return 2;
    }
    // Nobody sees an off-screen run's window: no loading screen to decode or draw.
    LoadContentShowingProgress();
    FrameAverage average(settings.width, settings.height, settings.supersample);
    std::vector<std::uint8_t> averaged;
    const int status = PlayIntoTarget(
        drawing, wanted, AverageEachFrame(settings, consume, average, averaged), musicStartFrame);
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
