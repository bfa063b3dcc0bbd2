// The show's only time source: milliseconds since the end of loading, accumulated from the
// differences of a tick counter. Held (reads 0) until Start. One instance, Demo.ShowClock.
// The tick source is replaceable, so tests can step it; an off-screen run instead gives the clock
// each frame's exact time (SetNowMs), which no accumulation can drift from.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/platform.h"

class DemoClock {
  public:
    using TickReader = std::function<std::uint64_t()>;

    explicit DemoClock(TickReader readTicks = platform::ReadTicks,
                       std::uint64_t ticksPerSecond = platform::kTicksPerSecond);

    // Replaces the tick source; call before Start.
    void SetTickSource(TickReader readTicks, std::uint64_t ticksPerSecond);

    void Start();
    // From now on Now reads showMs (once started), not the tick source: the off-screen run's
    // fixed step, computed from the frame index. The real-time show never calls it.
    void SetNowMs(double showMs);
    // Pause holds the time where it is; Resume lets it run on from there, without the ticks that
    // went by while it was held (the real-time show's Space key).
    void Pause();
    void Resume();
    bool Paused() const { return held_ == 1; }
    // After a seek has given the clock its frames' times (SetNowMs): the ticks count again, on
    // from the last time given.
    void RunOnFromGivenTime();
    // Milliseconds since Start; 0, without advancing, while held.
    float Now();
    // Milliseconds since the previous Step (the first Step after Start: since Start).
    float Step();

  private:
    TickReader readTicks_;
    // Tick differences are taken in 64 bits, so no gap between two readings can wrap.
    std::uint64_t lastCount_ = 0;
    float elapsedMs_ = 0.0f;
    float previousNow_ = 0.0f;
    float ticksPerSecond_ = 0.0f;
    std::uint8_t held_ = 2;
    bool given_ = false;  // set by SetNowMs: the time is given, not accumulated
    double givenMs_ = 0.0;
};
