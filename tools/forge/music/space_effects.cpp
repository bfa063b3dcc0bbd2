// Reverb after the classic Freeverb layout (eight damped combs into four allpasses per side, the
// right side's delays a little longer for width) and a ping-pong echo.
#include "music/space_effects.h"

#include <vector>

namespace forge {
namespace {

class Comb {
  public:
    explicit Comb(int length) : buffer_(length, 0.0f) {}
    float Process(float x, float feedback, float damp) {
        const float out = buffer_[index_];
        store_ = out * (1 - damp) + store_ * damp;
        buffer_[index_] = x + store_ * feedback;
        if (++index_ == buffer_.size()) index_ = 0;
        return out;
    }

  private:
    std::vector<float> buffer_;
    std::size_t index_ = 0;
    float store_ = 0;
};

class Allpass {
  public:
    explicit Allpass(int length) : buffer_(length, 0.0f) {}
    float Process(float x) {
        const float delayed = buffer_[index_];
        buffer_[index_] = x + delayed * 0.5f;
        if (++index_ == buffer_.size()) index_ = 0;
        return delayed - x;
    }

  private:
    std::vector<float> buffer_;
    std::size_t index_ = 0;
};

void ReverbChannel(std::vector<float>& samples, int spread, double roomSize, double damping) {
    static const int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAllpasses[4] = {556, 441, 341, 225};
    std::vector<Comb> combs;
    for (int length : kCombs) combs.emplace_back(length + spread);
    std::vector<Allpass> allpasses;
    for (int length : kAllpasses) allpasses.emplace_back(length + spread);
    const float feedback = float(0.7 + 0.28 * roomSize), damp = float(damping * 0.4);
    for (float& sample : samples) {
        const float in = sample * 0.015f;
        float out = 0;
        for (Comb& comb : combs) out += comb.Process(in, feedback, damp);
        for (Allpass& allpass : allpasses) out = allpass.Process(out);
        sample = out;
    }
}

}  // namespace

void ApplyReverb(std::vector<float>& channel, Side side, double roomSize, double damping) {
    ReverbChannel(channel, side == Side::Right ? 23 : 0, roomSize, damping);
}

void ApplyPingPongDelay(StereoBus& bus, double delaySec, double feedback) {
    const std::size_t delay = ToSample(delaySec);
    std::vector<float> lineL(delay, 0.0f), lineR(delay, 0.0f);
    std::size_t index = 0;
    for (std::size_t i = 0; i < bus.size(); ++i) {
        const float mono = 0.5f * (bus.left[i] + bus.right[i]);
        const float outL = lineL[index], outR = lineR[index];
        // The left line is fed by the dry signal and the right line's echo, and the other way
        // round, so repeats bounce between the sides.
        lineL[index] = mono + outR * float(feedback);
        lineR[index] = outL * float(feedback);
        bus.left[i] = outL;
        bus.right[i] = outR;
        if (++index == delay) index = 0;
    }
}

}  // namespace forge
