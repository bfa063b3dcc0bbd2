// The frames a bench run draws, and the run.
#include "host/render_bench.h"

#include <algorithm>
#include <cstdio>

#include "demo/show_stats.h"
#include "demo/timeline.h"
#include "platform/platform.h"

// Picks an even sample of each scene routine's frames and has an off-screen run draw and time
// them. BenchFrames builds the ascending list; RunBench then walks it with one index shared by two
// callbacks. The first accepts only the frame at the index, the second moves the index on and ends
// the run after the last frame.
std::vector<std::int64_t> BenchFrames(const FrameRate& rate, int framesPerRoutine) {
    std::vector<std::int64_t> frames;
    for (int routine = 0; routine < kSceneRoutineCount; ++routine) {
        const std::int64_t startMs = SceneStartTimes[routine];
        const std::int64_t endMs =
            routine + 1 < kSceneRoutineCount ? SceneStartTimes[routine + 1] : kShowEndMs;
        // startMs < i's time <= endMs, in integers.
        const std::int64_t first = rate.LastFrameAtOrBefore(startMs) + 1;
        const std::int64_t last = rate.LastFrameAtOrBefore(endMs);
        const std::int64_t count = last - first + 1;
        const std::int64_t taken = std::min<std::int64_t>(count, framesPerRoutine);
        // Shares of count / taken >= 1 frames, so no frame is taken twice.
        for (std::int64_t k = 0; k < taken; ++k) {
            // With 10 frames and 4 taken, the offsets are 1, 3, 6 and 8. When all are taken, the
            // term reduces to k.
            frames.push_back(first + (2 * k + 1) * count / (2 * taken));
        }
    }
    return frames;
}

int RunBench(OffscreenSettings settings) {
    settings.stats = true;
    settings.readPixels = false;
    settings.floorFrames = kBenchEmptyFrames;
    settings.countFragments = true;
    const std::vector<std::int64_t> frames = BenchFrames(settings.rate, kBenchFramesPerRoutine);
    if (frames.empty()) return 0;  // a run that draws nothing would never end
    std::printf(
        "bench: %dx%d, up to %d frames of each routine drawn out of a %s fps run, against %d "
        "empty frames\n",
        settings.width, settings.height, kBenchFramesPerRoutine, settings.rate.Text().c_str(),
        kBenchEmptyFrames);
    // Shows the line before a run that can take minutes, even when the output is buffered.
    std::fflush(stdout);
    const std::uint64_t startTicks = platform::ReadTicks();
    std::size_t next = 0;
    const FrameFilter wanted = [&](std::int64_t frame, double) {
        // Relies on the list being ascending: a frame passed over would leave the index stuck.
        return next < frames.size() && frames[next] == frame;
    };
    const FrameConsumer consume = [&](std::int64_t, double, const std::vector<std::uint8_t>&) {
        return ++next < frames.size();
    };
    const int status = RunOffscreenShow(settings, wanted, consume);
    if (status == 0) {
        std::printf("bench: %zu frames drawn in %.0f s, loading included\n", next,
                    TicksToMs(startTicks, platform::ReadTicks()) / 1000.0);
    }
    return status;
}
