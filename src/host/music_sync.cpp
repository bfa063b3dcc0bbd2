// The music's drift from the show as the median of a few frames' readings, against the lead the
// decoder had when both were known to be in step.
#include "host/music_sync.h"

#include <algorithm>
#include <cmath>

namespace {

template <typename T>
T Median(std::vector<T> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace

void MusicSync::Start(float showMs) {
    started_ = true;
    startShowMs_ = showMs;
    baselineLeadMs_.reset();
    window_.clear();
}

std::optional<double> MusicSync::Observe(float showMs, float stepMs, double positionSeconds) {
    if (!started_ || positionSeconds < 0.0) return std::nullopt;
    const double expectedMs = static_cast<double>(showMs) - startShowMs_;
    window_.push_back({showMs, positionSeconds * 1000.0 - expectedMs, stepMs});
    const auto spanFrom = [&](std::size_t first) {
        return static_cast<double>(window_.back().showMs - window_[first].showMs);
    };
    while (window_.size() > kWindowReadings && spanFrom(1) >= kWindowSpanMs) window_.pop_front();
    if (window_.size() < kWindowReadings || spanFrom(0) < kWindowSpanMs) return std::nullopt;

    std::vector<double> leads;
    std::vector<float> steps;
    for (const Reading& reading : window_) {
        leads.push_back(reading.leadMs);
        steps.push_back(reading.stepMs);
    }
    const double leadMs = Median(leads);
    if (!baselineLeadMs_) {
        baselineLeadMs_ = leadMs;
        return std::nullopt;
    }
    // A frame's worth: the frames' usual step (the median leaves out the one long step a stall
    // makes), and never less than the position's own granularity.
    const double allowedMs = std::max<double>(kMinDriftMs, Median(steps));
    const double driftMs = *baselineLeadMs_ - leadMs;
    if (std::abs(driftMs) <= allowedMs) return std::nullopt;

    ++realignments_;
    if (std::abs(driftMs) > std::abs(largestDriftMs_)) largestDriftMs_ = driftMs;
    window_.clear();  // readings from before the move say nothing of after it
    return (expectedMs + *baselineLeadMs_) / 1000.0;
}
