// The frames of a capture and of its parts.
#include "host/capture/capture_plan.h"

#include <algorithm>

#include "demo/show_timeline.h"

CapturePlan PlanCapture(const CaptureSettings& settings) {
    const FrameRate& rate = settings.frames.rate;
    CapturePlan plan;
    plan.firstFrame = rate.FirstFrameAtOrAfter(settings.fromMs);
    plan.frameCount = rate.FramesIn(settings.fromMs, settings.toMs);
    return plan;
}

double MusicOffsetSeconds(std::int64_t firstFrame, const FrameRate& rate) {
    // (kMusicStartMs / 1000 - firstFrame * D / N) s over the common denominator 1000 * N, in
    // integers; one rounding, at the end.
    const std::int64_t numerator =
        static_cast<std::int64_t>(kMusicStartMs) * rate.num - firstFrame * 1000 * rate.den;
    return static_cast<double>(numerator) / static_cast<double>(1000 * rate.num);
}

std::vector<CapturePlan> SplitCapture(const CapturePlan& plan, int jobs) {
    const std::int64_t count =
        std::max<std::int64_t>(1, std::min<std::int64_t>(jobs, plan.frameCount));
    std::vector<CapturePlan> parts;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t begin = plan.frameCount * i / count;
        const std::int64_t end = plan.frameCount * (i + 1) / count;
        parts.push_back({plan.firstFrame + begin, end - begin});
    }
    return parts;
}

int DefaultCaptureJobs(std::int64_t frameCount, const FrameRate& rate, int cores) {
    // Parts of kMinPartSeconds * N / D frames: frameCount * D / (kMinPartSeconds * N) of them.
    const std::int64_t longEnough = frameCount * rate.den / (kMinPartSeconds * rate.num);
    return static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(cores, longEnough)));
}
