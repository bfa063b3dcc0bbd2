// Keeps the music where the show's clock says it should be. The clock stays the show's only time
// source and the music starts once, at a fixed show time; but the sound device stops whenever the
// whole process stops (a suspended laptop, SIGSTOP, a stalled machine) while the clock, read from
// the system's counter, jumps over the gap, and a device may also play a little slower or faster
// than that counter. Both leave picture and sound apart for the rest of the show unless the music
// is moved back to the show's position.
// Lifecycle: Start on the frame that started the music, then Observe once a frame; pure logic,
// the caller reads and moves the music.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

class MusicSync {
  public:
    // The decoder's position advances in steps of one device buffer (1024 frames, about 23 ms),
    // so one reading alone is that coarse.
    static constexpr double kDeviceBufferMs = 1024.0 * 1000.0 / 44000.0;
    // Readings taken together: at least this many, over at least eight device buffers of show
    // time. Fast frames (hundreds a second) read many times within one buffer, and right after
    // the start before the device has taken its first buffers at all.
    static constexpr std::size_t kWindowReadings = 8;
    static constexpr double kWindowSpanMs = 8.0 * kDeviceBufferMs;
    // The smallest drift acted on: a frame's worth at 60 Hz, but never less than the position's
    // own step of one device buffer, which a single step would otherwise trip.
    static constexpr double kMinDriftMs = kDeviceBufferMs;

    // The music was started on the frame at this show time.
    void Start(float showMs);
    bool Started() const { return started_; }
    // The show time of the frame that started the music (0 before Start).
    float StartShowMs() const { return startShowMs_; }

    // One frame's reading: the show time, the frame's step and the music's position in seconds
    // (negative: unknown, ignored). Returns the position, in seconds, to move the music to when it
    // has drifted from the show by more than a frame's worth.
    std::optional<double> Observe(float showMs, float stepMs, double positionSeconds);

    int Realignments() const { return realignments_; }
    // The largest drift acted on, in ms (positive: the music was behind the show).
    double LargestDriftMs() const { return largestDriftMs_; }

  private:
    struct Reading {
        float showMs;
        double leadMs;  // the position minus where the show says it should be
        float stepMs;
    };

    bool started_ = false;
    float startShowMs_ = 0.0f;
    // How far the decoder runs ahead of the show when both are in step (its buffered output),
    // taken from the first full window after the start.
    std::optional<double> baselineLeadMs_;
    std::deque<Reading> window_;
    int realignments_ = 0;
    double largestDriftMs_ = 0.0;
};
