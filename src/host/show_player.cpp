// Pause, seek and start anywhere in the real-time show, and the time of each seek.
#include "host/show_player.h"

#include <algorithm>

#include "demo/demo_clock.h"
#include "demo/demo_state.h"
#include "demo/show_stats.h"
#include "host/frame_rate.h"
#include "host/offscreen_show.h"
#include "host/time_line_overlay.h"
#include "platform/platform.h"

namespace {

constexpr int kSpaceKey = 32;
// The stills' own step (--shot at its default rate): a seek to T lands on the frame `--shot T`
// draws.
const FrameRate kSeekRate{};
// Page Up this far into a routine goes back to its start; sooner, to the previous one's.
constexpr float kRoutineRestartMs = 2'000.0f;

double MsSince(std::uint64_t ticks) { return TicksToMs(ticks, platform::ReadTicks()); }

// Where Page Down (direction 1) or Page Up (-1) goes from show time nowMs.
std::int64_t RoutineTargetMs(float nowMs, int direction) {
    const int current = FindSceneRoutine(nowMs);
    int routine = std::max(current, 0);
    if (direction > 0) {
        if (current + 1 >= kSceneRoutineCount) return kShowEndMs;
        routine = current + 1;
    } else if (nowMs - SceneStartTimes[routine] < kRoutineRestartMs && routine > 0) {
        --routine;
    }
    // A routine runs from the first frame after its start (FindSceneRoutine).
    return SceneStartTimes[routine] + 1;
}

}  // namespace

ShowPlayer::ShowPlayer() : start_(SaveShowUpdateState()) {}

bool ShowPlayer::Paused() const { return Demo.ShowClock.Paused(); }

bool ShowPlayer::TimeLineVisible() const { return platform::ReadTicks() < timeLineUntilTicks_; }

bool ShowPlayer::NeedsDraw() const { return drawPending_ || TimeLineVisible() != timeLineDrawn_; }

void ShowPlayer::TogglePause() {
    if (!Paused()) {
        Demo.ShowClock.Pause();
        platform::PauseMusic(Demo.MusicStream);
        return;
    }
    Demo.ShowClock.Resume();
    platform::ResumeMusic(Demo.MusicStream);
    if (resumeMusicSeconds_ >= 0.0) {
        // A seek while paused left the music stopped: it starts here, at the landed frame's
        // place, once the mixer plays again.
        platform::PlayMusicFrom(Demo.MusicStream, resumeMusicSeconds_);
        resumeMusicSeconds_ = -1.0;
    }
}

bool ShowPlayer::HandleKey(int key, bool repeat, const FrameState& shown) {
    if (key == platform::kPlayerKeyF3) {
        if (!repeat) graph_.Toggle();
        drawPending_ = true;
        return true;
    }
    // Keys that follow a pending seek lead on from its target.
    const float fromMs = SeekPending() ? static_cast<float>(pendingTargetMs_) : shown.nowMs;
    std::int64_t targetMs = -1;
    switch (key) {
        case kSpaceKey:
            if (!repeat) TogglePause();
            break;
        case platform::kPlayerKeyLeft:
            targetMs = static_cast<std::int64_t>(fromMs) - kSeekStepMs;
            break;
        case platform::kPlayerKeyRight:
            targetMs = static_cast<std::int64_t>(fromMs) + kSeekStepMs;
            break;
        case platform::kPlayerKeyPageUp:
            targetMs = RoutineTargetMs(fromMs, -1);
            break;
        case platform::kPlayerKeyPageDown:
            targetMs = RoutineTargetMs(fromMs, 1);
            break;
        case platform::kPlayerKeyHome:
            targetMs = 0;
            break;
        default:
            return false;
    }
    const std::uint64_t now = platform::ReadTicks();
    timeLineUntilTicks_ =
        now + static_cast<std::uint64_t>(kTimeLineShownMs * platform::kTicksPerSecond / 1000);
    drawPending_ = true;
    if (key == kSpaceKey) return true;
    // The wait counts from the first key of those that make one seek.
    if (!SeekPending()) keyTicks_ = now;
    pendingTargetMs_ = std::clamp<std::int64_t>(targetMs, 0, kShowEndMs);
    return true;
}

FrameState ShowPlayer::FinishSeek(MusicSync& sync) {
    const FrameState frame = SeekTo(pendingTargetMs_, sync);
    pendingTargetMs_ = -1;
    seeks_.back().byKey = true;
    seekAwaitingFrame_ = true;
    lastFrameEndTicks_ = 0;
    return frame;
}

FrameState ShowPlayer::SeekTo(std::int64_t targetMs, MusicSync& sync) {
    const std::uint64_t replayStart = platform::ReadTicks();
    const bool paused = Paused();
    platform::Music* const music = Demo.MusicStream;
    platform::HaltMusic(music);
    // Without a stream the routine that starts the music only notes its start.
    Demo.MusicStream = nullptr;
    RestoreShowUpdateState(start_);
    const std::int64_t clampedMs = std::clamp<std::int64_t>(targetMs, 0, kShowEndMs);
    const std::int64_t lastFrame = kSeekRate.FirstFrameAtOrAfter(clampedMs);
    FrameState frame;
    float musicStartMs = 0.0f;
    for (std::int64_t k = 0; k <= lastFrame; ++k) {
        StepClockToFrame(Demo.ShowClock, k, kSeekRate);
        const bool musicWasStarted = Demo.MusicStarted;
        frame = UpdateFrame();
        if (Demo.MusicStarted && !musicWasStarted) musicStartMs = frame.nowMs;
    }
    Demo.MusicStream = music;
    Demo.ShowClock.RunOnFromGivenTime();
    if (paused) Demo.ShowClock.Pause();
    sync = MusicSync{};
    resumeMusicSeconds_ = -1.0;
    if (Demo.MusicStarted && music) {
        // Where a straight run's music is on this frame: it started on the frame musicStartMs.
        const double musicSeconds = (frame.nowMs - musicStartMs) / 1000.0;
        // While paused the music stays stopped, so nothing of it plays before the resume.
        if (paused) {
            resumeMusicSeconds_ = musicSeconds;
        } else {
            platform::PlayMusicFrom(music, musicSeconds);
        }
        sync.Start(musicStartMs);
    }
    seeks_.push_back({targetMs, frame.nowMs, MsSince(replayStart), false, -1.0});
    drawPending_ = true;
    return frame;
}

void ShowPlayer::DrawOverlay(const FrameState& frame) {
    timeLineDrawn_ = TimeLineVisible();
    drawPending_ = false;
    if (timeLineDrawn_) DrawTimeLine(frame);
    graph_.Draw();
}

void ShowPlayer::FrameShown(const FrameState& frame) {
    const std::uint64_t now = platform::ReadTicks();
    if (!Paused() && lastFrameEndTicks_ != 0) {
        graph_.Record(frame.routine, TicksToMs(lastFrameEndTicks_, now));
    }
    lastFrameEndTicks_ = Paused() ? 0 : now;
    if (!seekAwaitingFrame_) return;
    seekAwaitingFrame_ = false;
    seeks_.back().keyToFrameMs = MsSince(keyTicks_);
    seeks_.back().landedMs = frame.nowMs;
}

void ShowPlayer::PrintStats(std::FILE* out) const {
    for (const SeekTiming& seek : seeks_) {
        std::fprintf(out,
                     "stats: seek to %lld ms: first frame at show time %.1f ms, updates "
                     "replayed in %.1f ms",
                     static_cast<long long>(seek.targetMs), static_cast<double>(seek.landedMs),
                     seek.replayMs);
        if (seek.byKey && seek.keyToFrameMs >= 0.0) {
            std::fprintf(out, ", key to first frame %.1f ms", seek.keyToFrameMs);
        } else if (seek.byKey) {
            std::fputs(", another key before its first frame", out);
        }
        std::fputc('\n', out);
    }
}
