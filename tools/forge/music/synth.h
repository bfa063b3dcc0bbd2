// Small DSP building blocks for the forge's music: a fixed-seed noise source, band-limited
// oscillators, a state-variable filter and envelopes. All run at kSampleRate; times are seconds.
#pragma once

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace forge {

constexpr int kSampleRate = 44100;
constexpr double kPi = 3.141592653589793;

// A stereo mixing bus, one float per sample and channel, nominal range -1..1.
struct StereoBus {
    std::vector<float> left;
    std::vector<float> right;
    explicit StereoBus(std::size_t samples = 0) : left(samples, 0.0f), right(samples, 0.0f) {}
    std::size_t size() const { return left.size(); }
    void Add(std::size_t i, double l, double r) {
        if (i < left.size()) {
            left[i] += float(l);
            right[i] += float(r);
        }
    }
};

// xorshift-style noise with an explicit seed, so every hit sounds the same on every run.
class Noise {
  public:
    explicit Noise(std::uint64_t seed)
        : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    double Next() {  // -1 .. 1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return double(state_ >> 11) / double(1ull << 52) - 1.0;
    }

  private:
    std::uint64_t state_;
};

// PolyBLEP correction that removes most aliasing from a saw or square edge.
inline double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

class SawOsc {
  public:
    explicit SawOsc(double phase = 0) : phase_(phase) {}
    double Next(double hz) {
        const double dt = hz / kSampleRate;
        double v = 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt);
        phase_ += dt;
        if (phase_ >= 1.0) phase_ -= 1.0;
        return v;
    }

  private:
    double phase_;
};

class SquareOsc {
  public:
    explicit SquareOsc(double phase = 0) : phase_(phase) {}
    double Next(double hz, double width = 0.5) {
        const double dt = hz / kSampleRate;
        double v = phase_ < width ? 1.0 : -1.0;
        v += PolyBlep(phase_, dt);
        double shifted = phase_ + 1.0 - width;
        if (shifted >= 1.0) shifted -= 1.0;
        v -= PolyBlep(shifted, dt);
        phase_ += dt;
        if (phase_ >= 1.0) phase_ -= 1.0;
        return v;
    }

  private:
    double phase_;
};

class SineOsc {
  public:
    double Next(double hz) {
        const double v = std::sin(2.0 * kPi * phase_);
        phase_ += hz / kSampleRate;
        if (phase_ >= 1.0) phase_ -= 1.0;
        return v;
    }

  private:
    double phase_ = 0;
};

// Trapezoidal state-variable filter (low, band and high pass from one state), stable under fast
// cutoff sweeps. resonance 0 is gentle, near 1 rings.
class Svf {
  public:
    struct Out {
        double low, band, high;
    };
    Out Process(double x, double cutoffHz, double resonance) {
        // The coefficients follow the cutoff every 16 samples: smooth enough for the sweeps
        // here, and it keeps tan() out of the per-sample path.
        if ((counter_++ & 15) == 0) {
            cutoffHz = std::fmin(std::fmax(cutoffHz, 20.0), kSampleRate * 0.45);
            g_ = std::tan(kPi * cutoffHz / kSampleRate);
            k_ = 2.0 - 2.0 * std::fmin(resonance, 0.98);
            a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
        }
        const double v3 = x - ic2_;
        const double v1 = a1_ * ic1_ + g_ * a1_ * v3;
        const double v2 = ic2_ + g_ * v1;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return {v2, v1, x - k_ * v1 - v2};
    }
    double Low(double x, double hz, double res = 0.0) { return Process(x, hz, res).low; }
    double Band(double x, double hz, double res = 0.0) { return Process(x, hz, res).band; }
    double High(double x, double hz, double res = 0.0) { return Process(x, hz, res).high; }

  private:
    double ic1_ = 0, ic2_ = 0;
    double g_ = 0, k_ = 2, a1_ = 1;
    unsigned counter_ = 0;
};

// An exponential fall from start toward 0 with time constant tauSec, one sample per Next(); a
// multiply per sample instead of an exp().
class Decay {
  public:
    Decay(double tauSec, double start = 1.0)
        : value_(start), factor_(std::exp(-1.0 / (tauSec * kSampleRate))) {}
    double Next() {
        const double v = value_;
        value_ *= factor_;
        return v;
    }

  private:
    double value_;
    double factor_;
};

// Attack-decay-sustain-release level, one sample per Next(), for a note held gateSec: a linear
// attack, an exponential fall to the sustain level, and an exponential release after the gate.
class Adsr {
  public:
    Adsr(double gateSec, double attack, double decay, double sustain, double release)
        : gate_(ToSamples(gateSec)),
          attack_(std::max<std::size_t>(1, ToSamples(attack))),
          sustain_(sustain),
          decayFactor_(std::exp(-1.0 / (decay * kSampleRate))),
          releaseFactor_(std::exp(-1.0 / (release * kSampleRate))) {}
    double Next() {
        double v;
        if (i_ < gate_) {
            if (i_ < attack_) {
                v = double(i_) / attack_;
            } else {
                v = sustain_ + (1.0 - sustain_) * fall_;
                fall_ *= decayFactor_;
            }
            held_ = v;
        } else {
            v = held_;
            held_ *= releaseFactor_;
        }
        ++i_;
        return v;
    }

  private:
    static std::size_t ToSamples(double sec) {
        return sec <= 0 ? 0 : std::size_t(sec * kSampleRate);
    }
    std::size_t i_ = 0, gate_, attack_;
    double sustain_, decayFactor_, releaseFactor_;
    double fall_ = 1.0, held_ = 0.0;
};

inline double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

inline std::size_t ToSample(double seconds) {
    return seconds <= 0 ? 0 : std::size_t(seconds * kSampleRate + 0.5);
}

}  // namespace forge
