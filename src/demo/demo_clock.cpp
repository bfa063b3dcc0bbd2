// Show time as an accumulated float, advanced on every reading, or given by an off-screen run.
#include "demo/demo_clock.h"

#include <utility>

// Turns a tick counter into show time in milliseconds. Each Now adds the ticks since the previous
// reading, unless SetNowMs has supplied the time. held_ is 2 until Start, 0 while running and 1
// while paused.
DemoClock::DemoClock(TickReader readTicks, std::uint64_t ticksPerSecond) {
    SetTickSource(std::move(readTicks), ticksPerSecond);
}

void DemoClock::SetTickSource(TickReader readTicks, std::uint64_t ticksPerSecond) {
    readTicks_ = std::move(readTicks);
    ticksPerSecond_ = static_cast<float>(ticksPerSecond);
}

void DemoClock::Start() {
    lastCount_ = readTicks_();
    elapsedMs_ = 0.0f;
    held_ = 0;
}

void DemoClock::SetNowMs(double showMs) {
    given_ = true;
    givenMs_ = showMs;
}

void DemoClock::Pause() {
    // Before Start held_ stays 2, so a Pause and Resume then cannot set the clock running.
    if (held_ == 0) held_ = 1;
}

void DemoClock::Resume() {
    if (held_ != 1) return;
    // The ticks of the pause are not the show's.
    lastCount_ = readTicks_();
    held_ = 0;
}

void DemoClock::RunOnFromGivenTime() {
    // Now does not take over the given time while paused, so it is taken over here.
    if (given_ && held_ != 2) elapsedMs_ = static_cast<float>(givenMs_);
    given_ = false;
    lastCount_ = readTicks_();
}

float DemoClock::Now() {
    if (given_) {
        if (held_ == 0) elapsedMs_ = static_cast<float>(givenMs_);
        return elapsedMs_;
    }
    const std::uint64_t reading = readTicks_();
    if (held_ == 0) {
        const std::uint64_t delta = reading - lastCount_;
        elapsedMs_ =
            static_cast<float>(static_cast<double>(delta) * 1000.0 / ticksPerSecond_ + elapsedMs_);
    }
    // Moves on even while held, so held ticks are never added later.
    lastCount_ = reading;
    return elapsedMs_;
}

float DemoClock::Step() {
    const float now = Now();
    const float step = now - previousNow_;
    previousNow_ = now;
    return step;
}
