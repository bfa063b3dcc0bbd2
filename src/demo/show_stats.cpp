// Load times and per-routine frame times, and their report.
#include "demo/show_stats.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/platform.h"

// Collects frame times and fragment counts per routine and writes them, with the load times,
// renderer and music start, as lines that begin with "stats:". Record and RecordFragments only
// append or add up; the sorting work waits until Print, which passes each routine's list to
// Percentile. FragmentCounter supplies the counts through Begin and then End, and a GL without
// occlusion queries turns both into no-ops.
void FrameTimeLog::Record(int routine, double frameMs) {
    if (routine < 0 || routine >= kSceneRoutineCount) return;
    frameMs_[routine].push_back(static_cast<float>(frameMs));
}

void FrameTimeLog::RecordFragments(int routine, std::uint64_t fragments) {
    if (routine < 0 || routine >= kSceneRoutineCount) return;
    // Print divides this sum by the number of times Record was called for the routine, so each
    // recorded frame needs its fragments added once, or the average comes out wrong.
    fragments_[routine] += fragments;
    fragmentsCounted_ = true;
}

double Percentile(std::vector<float> values, double fraction) {
    if (values.empty()) return 0.0;
    // Rank counts from 1: a fraction of 0.5 over 5 values gives ceil(2.5) = 3, index 2, the middle
    // one; over 4 values it gives rank 2, index 1, the lower of the two middle ones, with no
    // averaging. Fraction 0 gives rank 0, which is held at index 0 so that the unsigned
    // subtraction cannot wrap.
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    const std::size_t index = std::min(values.size() - 1, rank == 0 ? 0 : rank - 1);
    // Puts only this one element in its sorted place, which is cheaper than a full sort. It
    // reorders the vector, which is why values is taken by copy: the log keeps its frames in
    // recorded order.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index),
                     values.end());
    return values[index];
}

void FrameTimeLog::Print(std::FILE* out, double floorMs, double bandPixels) const {
    const bool againstFloor = floorMs > 0.0;
    const bool overdraw = bandPixels > 0.0 && fragmentsCounted_;
    std::fprintf(out, "stats: routine  start_ms  frames  median_ms  p99_ms%s%s\n",
                 againstFloor ? "  median/floor" : "", overdraw ? "  fragments/px" : "");
    for (int i = 0; i < kSceneRoutineCount; ++i) {
        const double medianMs = Percentile(frameMs_[i], 0.5);
        std::fprintf(out, "stats: %7d  %8d  %6zu  %9.2f  %6.2f", i, SceneStartTimes[i],
                     frameMs_[i].size(), medianMs, Percentile(frameMs_[i], 0.99));
        if (againstFloor) std::fprintf(out, "  %12.1f", medianMs / floorMs);
        // A routine without frames would divide by zero here, so its last column stays blank while
        // its median and percentile print as 0.00. Example: 3,000,000 fragments over 2 frames and
        // a band of 1,000,000 pixels print 1.50.
        if (overdraw && !frameMs_[i].empty()) {
            const double perFrame =
                static_cast<double>(fragments_[i]) / static_cast<double>(frameMs_[i].size());
            std::fprintf(out, "  %12.2f", perFrame / bandPixels);
        }
        std::fprintf(out, "\n");
    }
}

namespace {

bool HasOcclusionQueries() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    // Without a current context the string is null, and a string that does not begin with
    // "major.minor" fails the scan; both count as no queries.
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2) return false;
    return major > 1 || (major == 1 && minor >= 5);
}

}  // namespace

FragmentCounter::FragmentCounter() {
    if (HasOcclusionQueries()) glGenQueries(1, &query_);
}

FragmentCounter::~FragmentCounter() {
    if (query_ != 0) glDeleteQueries(1, &query_);
}

void FragmentCounter::Begin() {
    if (query_ != 0) glBeginQuery(GL_SAMPLES_PASSED, query_);
}

std::uint64_t FragmentCounter::End() {
    if (query_ == 0) return 0;
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint count = 0;  // 32 bits: 2000 layers of a 1920x1080 frame
    glGetQueryObjectuiv(query_, GL_QUERY_RESULT, &count);
    return count;
}

void PrintLoadTimes(std::FILE* out, const LoadTimes& times) {
    std::fprintf(out,
                 "stats: load %.0f ms: sequences %.0f ms, scenes %.0f ms, camera routes %.0f ms, "
                 "pictures %.0f ms\n",
                 times.sequencesMs + times.scenesMs + times.cameraRoutesMs + times.picturesMs,
                 times.sequencesMs, times.scenesMs, times.cameraRoutesMs, times.picturesMs);
}

void PrintRenderer(std::FILE* out) {
    const auto text = [](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        // Null must not reach the %s of the fprintf below.
        return value ? value : "unknown";
    };
    std::fprintf(out, "stats: GL renderer %s, version %s\n", text(GL_RENDERER), text(GL_VERSION));
}

void PrintMusicStart(std::FILE* out, const MusicStartTime& start) {
    if (!start.playable) {
        std::fprintf(out, "stats: music: none (no sound device or no music file)\n");
    } else if (!start.started) {
        std::fprintf(out, "stats: music: not started\n");
    } else if (start.bySeek) {
        std::fprintf(out,
                     "stats: music started by a seek %.1f ms after the sound device opened, %.3f s "
                     "into the music, on the frame at show time %.1f ms\n",
                     start.afterDeviceOpenMs, start.musicSeconds,
                     static_cast<double>(start.showMs));
    } else {
        std::fprintf(out,
                     "stats: music started %.1f ms after the sound device opened, on the frame at "
                     "show time %.1f ms (the frame before: %.1f ms)\n",
                     start.afterDeviceOpenMs, static_cast<double>(start.showMs),
                     static_cast<double>(start.previousFrameShowMs));
    }
}

double TicksToMs(std::uint64_t from, std::uint64_t to) {
    // The subtraction is unsigned, so from must not be later than to, or the difference wraps to a
    // huge value. Converting before the multiplication keeps fractions of a millisecond.
    return static_cast<double>(to - from) * 1000.0 / static_cast<double>(platform::kTicksPerSecond);
}
