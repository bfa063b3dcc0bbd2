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
    // The fragments a frame of the routine let through the depth test (FragmentCounter), for
    // the frame just recorded.
    void RecordFragments(int routine, std::uint64_t fragments);
    // One line per routine: start, frames, median and 99th percentile. With floorMs above 0 (the
    // median of frames with nothing drawn but the clear), a column gives each median in
    // multiples of it; with bandPixels above 0 and fragments recorded, a last column gives the
    // fragments per frame and band pixel: how often each pixel of the picture was drawn.
    void Print(std::FILE* out, double floorMs = 0.0, double bandPixels = 0.0) const;
    std::size_t Frames(int routine) const { return frameMs_[routine].size(); }

  private:
    std::array<std::vector<float>, kSceneRoutineCount> frameMs_;
    // Summed over the routine's frames; only when every frame drawn was counted.
    std::array<std::uint64_t, kSceneRoutineCount> fragments_{};
    bool fragmentsCounted_ = false;
};

// Counts the fragments that pass the depth test between Begin and End: an occlusion query
// (GL_SAMPLES_PASSED, GL 1.5), so that overdraw is measured rather than guessed. Fragments of
// passes drawn without the depth test count too. Needs a current context; where GL is older
// than 1.5, Available() is false and End() gives 0.
class FragmentCounter {
  public:
    FragmentCounter();
    ~FragmentCounter();
    FragmentCounter(const FragmentCounter&) = delete;
    FragmentCounter& operator=(const FragmentCounter&) = delete;

    bool Available() const { return query_ != 0; }
    void Begin();
    // Waits for the count of the pass begun last.
    std::uint64_t End();

  private:
    unsigned query_ = 0;
};

// The value below which the given fraction of values lies (nearest rank); 0 for no values.
double Percentile(std::vector<float> values, double fraction);

void PrintLoadTimes(std::FILE* out, const LoadTimes& times);

// The GL renderer and version of the current context, which the frame times depend on most.
void PrintRenderer(std::FILE* out);

// Where the music started in a windowed or fullscreen run: on the tick counter, counted from the
// moment the sound device opened (its output begins there), and on the show's clock.
struct MusicStartTime {
    bool playable = false;  // a sound device and a music stream were open
    bool started = false;
    double afterDeviceOpenMs = 0.0;
    float showMs = 0.0f;               // the show time of the frame that started it
    float previousFrameShowMs = 0.0f;  // and of the frame before (0 for the first frame)
    // Started by a seek or --from past its start: at this position, with no frame before.
    bool bySeek = false;
    double musicSeconds = 0.0;
};
void PrintMusicStart(std::FILE* out, const MusicStartTime& start);

// Milliseconds between two readings of the platform's tick counter.
double TicksToMs(std::uint64_t from, std::uint64_t to);
