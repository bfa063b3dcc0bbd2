// The frame-time graph F3 shows over the picture: the last seconds' frame times as bars, a line
// at 16.7 ms (a frame of a 60 Hz screen) and one at the median of the current routine's frames.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

class FrameGraph {
  public:
    // The frames the graph holds: about five seconds at 60 frames a second.
    static constexpr std::size_t kFrames = 300;
    // The graph's height in ms of frame time; longer frames reach its top.
    static constexpr float kTopMs = 50.0f;
    static constexpr float kScreenFrameMs = 1000.0f / 60.0f;

    // A frame of routine that took frameMs from the end of the one before.
    void Record(int routine, double frameMs);
    void Toggle() { shown_ = !shown_; }
    bool Shown() const { return shown_; }
    // The median of the frames recorded since the current routine began; 0 before any.
    float RoutineMedianMs() const;
    // The frame times the bars show, oldest first.
    const std::deque<float>& RecentMs() const { return recentMs_; }
    // Draws the graph in the picture's upper left corner (one 2D pass) while shown.
    void Draw() const;

  private:
    bool shown_ = false;
    std::deque<float> recentMs_;
    int routine_ = -2;
    std::vector<float> routineMs_;
};
