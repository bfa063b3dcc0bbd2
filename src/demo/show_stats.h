// Measurements for --stats: how long each kind of content took to load, and per scene routine
// how long its frames took. Recording is cheap; nothing is printed unless asked.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "demo/timeline.h"

struct LoadTimes {
    double sequencesMs = 0.0;
    double scenesMs = 0.0;
    double cameraRoutesMs = 0.0;
    double picturesMs = 0.0;
};

class FrameTimeLog {
  public:
    void Record(int routine, double frameMs);
    // One line per routine: start, frames, median and 99th percentile. With floorMs above 0 (the
    // median of frames with nothing drawn but the clear), a last column gives each median in
    // multiples of it.
    void Print(std::FILE* out, double floorMs = 0.0) const;
    std::size_t Frames(int routine) const { return frameMs_[routine].size(); }

  private:
    std::array<std::vector<float>, kSceneRoutineCount> frameMs_;
};

// The value below which the given fraction of values lies (nearest rank); 0 for no values.
double Percentile(std::vector<float> values, double fraction);

void PrintLoadTimes(std::FILE* out, const LoadTimes& times);

// The GL renderer and version of the current context, which the frame times depend on most.
void PrintRenderer(std::FILE* out);

// Milliseconds between two readings of the platform's tick counter.
double TicksToMs(std::uint64_t from, std::uint64_t to);
