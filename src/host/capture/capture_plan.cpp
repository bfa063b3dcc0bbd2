// The frames of a capture and of its parts.
#include "host/capture/capture_plan.h"

#include <algorithm>

CapturePlan PlanCapture(const CaptureSettings& settings) {
    const std::int64_t fps = settings.frames.fps;
    CapturePlan plan;
    plan.firstFrame = (settings.fromMs * fps + 999) / 1000;
    plan.frameCount =
        std::max<std::int64_t>(0, ((settings.toMs - settings.fromMs) * fps + 500) / 1000);
    return plan;
}

double MusicOffsetSeconds(std::int64_t musicStartFrame, std::int64_t firstFrame,
                          std::int64_t framesWritten, int fps) {
    const std::int64_t startFrame =
        musicStartFrame >= 0 ? musicStartFrame : firstFrame + framesWritten;
    return static_cast<double>(startFrame - firstFrame) / fps;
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

int DefaultCaptureJobs(std::int64_t frameCount, int fps, int cores) {
    const std::int64_t longEnough = frameCount / (static_cast<std::int64_t>(kMinPartSeconds) * fps);
    return static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(cores, longEnough)));
}
