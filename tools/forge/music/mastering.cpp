// Loudness after BS.1770, true peak by four-times oversampling, and the look-ahead limiter built
// on that true-peak estimate.
#include "music/mastering.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace forge {
namespace {

// The interpolator's reach: a point between samples n and n+1 is made of samples n-7 .. n+8.
constexpr int kReach = 8;
constexpr int kTaps = 2 * kReach;
constexpr int kPhases = 4;

// Windowed-sinc taps for the points n + k/4, k = 1..3 (k = 0 is the sample itself), each phase
// scaled to unit gain at 0 Hz.
struct Interpolator {
    double taps[kPhases][kTaps] = {};
    Interpolator() {
        for (int k = 1; k < kPhases; ++k) {
            double sum = 0;
            for (int j = 0; j < kTaps; ++j) {
                const double t = (j - kReach + 1) - double(k) / kPhases;  // -7.25 .. 7.75
                const double sinc = std::sin(kPi * t) / (kPi * t);
                const double x = t / kReach;  // -1 .. 1 across the window
                const double blackman =
                    0.42 + 0.5 * std::cos(kPi * x) + 0.08 * std::cos(2 * kPi * x);
                taps[k][j] = sinc * blackman;
                sum += taps[k][j];
            }
            for (double& tap : taps[k]) tap /= sum;
        }
    }
};

// The largest magnitude in [n, n+1) of one channel: the sample and the three points after it.
double SpanPeak(const Interpolator& interpolator, const std::vector<float>& x, std::size_t n) {
    double window[kTaps];
    const std::size_t size = x.size();
    if (n + 1 >= std::size_t(kReach) && n + kReach < size) {
        for (int j = 0; j < kTaps; ++j) window[j] = x[n + 1 - kReach + j];
    } else {
        for (int j = 0; j < kTaps; ++j) {
            const long at = long(n) + 1 - kReach + j;
            window[j] = at >= 0 && std::size_t(at) < size ? x[std::size_t(at)] : 0.0;
        }
    }
    double peak = std::fabs(x[n]);
    for (int k = 1; k < kPhases; ++k) {
        double v = 0;
        for (int j = 0; j < kTaps; ++j) v += window[j] * interpolator.taps[k][j];
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

// Per sample n, the true peak of both channels in [n, n+1).
std::vector<float> SpanPeaks(const StereoBus& signal) {
    static const Interpolator interpolator;
    std::vector<float> peaks(signal.size());
    for (std::size_t n = 0; n < signal.size(); ++n) {
        peaks[n] = float(std::max(SpanPeak(interpolator, signal.left, n),
                                  SpanPeak(interpolator, signal.right, n)));
    }
    return peaks;
}

// A second-order section, direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The K-weighting of BS.1770 at kSampleRate: a high shelf (+4 dB above about 1.7 kHz, the head's
// effect) and a high pass near 38 Hz, from the analogue prototype behind the 48 kHz table.
void KWeighting(Biquad& shelf, Biquad& highPass) {
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(kPi * f0 / kSampleRate);
        const double vh = std::pow(10.0, gainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                 (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                 (1.0 - k / q + k * k) / a0};
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(kPi * f0 / kSampleRate);
        const double a0 = 1.0 + k / q + k * k;
        highPass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
}

double Lufs(double meanSquare) { return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-30)); }

}  // namespace

double IntegratedLoudnessLufs(const StereoBus& signal) {
    // Energy per 100 ms step, summed over both channels (both weigh 1); a block is four steps.
    const std::size_t step = kSampleRate / 10;
    const std::size_t steps = signal.size() / step;
    if (steps < 4) return -70.0;
    std::vector<double> energy(steps, 0.0);
    for (const std::vector<float>* channel : {&signal.left, &signal.right}) {
        Biquad shelf{}, highPass{};
        KWeighting(shelf, highPass);
        for (std::size_t s = 0; s < steps; ++s) {
            double sum = 0;
            for (std::size_t i = s * step; i < (s + 1) * step; ++i) {
                const double y = highPass.Run(shelf.Run((*channel)[i]));
                sum += y * y;
            }
            energy[s] += sum;
        }
    }
    std::vector<double> blocks;
    for (std::size_t s = 0; s + 4 <= steps; ++s)
        blocks.push_back((energy[s] + energy[s + 1] + energy[s + 2] + energy[s + 3]) / (4 * step));

    auto gatedMean = [&](double thresholdLufs) {
        double sum = 0;
        std::size_t count = 0;
        for (const double z : blocks) {
            if (Lufs(z) > thresholdLufs) {
                sum += z;
                ++count;
            }
        }
        return count ? sum / count : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0) return -70.0;
    return Lufs(gatedMean(Lufs(absolute) - 10.0));
}

double TruePeak(const StereoBus& signal) {
    const std::vector<float> peaks = SpanPeaks(signal);
    return peaks.empty() ? 0.0 : *std::max_element(peaks.begin(), peaks.end());
}

void LimitTruePeak(StereoBus& signal, const LimiterSettings& settings) {
    const std::size_t size = signal.size();
    if (size == 0) return;
    // The gain each sample may have at most: the peaks of the spans on both sides of it count,
    // since an interpolated point belongs to both of its samples.
    std::vector<float> gain = SpanPeaks(signal);
    float before = 0;
    for (float& g : gain) {
        const float peak = std::max(g, before);
        before = g;
        g = peak > settings.ceiling ? float(settings.ceiling / peak) : 1.0f;
    }

    // Every sample takes the lowest gain needed within the look-ahead after it, widened by the
    // interpolator's reach on both sides, so that each sample a peak is made of is lowered too.
    const std::size_t lookAhead = std::max<std::size_t>(1, ToSample(settings.lookAheadSec));
    const std::size_t ahead = lookAhead - 1 + kReach, width = lookAhead + 2 * kReach;
    std::vector<float> lowest(size);
    std::deque<std::size_t> rising;  // indices whose gains increase from front to back
    for (std::size_t end = 0; end < size + ahead; ++end) {
        if (end < size) {
            while (!rising.empty() && gain[rising.back()] >= gain[end]) rising.pop_back();
            rising.push_back(end);
        }
        while (!rising.empty() && rising.front() + width <= end) rising.pop_front();
        if (end >= ahead) lowest[end - ahead] = rising.empty() ? 1.0f : gain[rising.front()];
    }

    // Recovery after a peak, then a moving average over the look-ahead: the gain ramps down over
    // the look-ahead before a peak instead of stepping, and the average of lows that all cover
    // a sample is never above that sample's own need.
    const double release = std::exp(-1.0 / (settings.releaseSec * kSampleRate));
    double held = lowest[0];
    for (float& g : lowest) {
        held = std::min<double>(g, 1.0 - (1.0 - held) * release);
        g = float(held);
    }
    double sum = lowest[0] * double(lookAhead);
    for (std::size_t i = 0; i < size; ++i) {
        sum += lowest[i] - (i >= lookAhead ? lowest[i - lookAhead] : lowest[0]);
        const float g = float(sum / double(lookAhead));
        signal.left[i] *= g;
        signal.right[i] *= g;
    }
}

}  // namespace forge
