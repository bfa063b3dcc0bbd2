// Particle fountain: sparks thrown up from a nozzle fall back under gravity onto a mirrored
// floor. Each spark's age is a fixed fraction of the loop, relaunching a whole number of times
// per loop, so the fountain flows on from the last frame into the first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sequences/effects.h"

namespace forge {
namespace {

struct Spark {
    double offset;  // position in its own life cycle at phase 0, 0..1
    double vx, vy;  // launch velocity, view units per life
    double hue;
};

// splitmix64: the fountain's fixed-seed generator, the same sparks on every run.
double Random(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return double(z >> 11) / double(1ull << 53);
}

const std::vector<Spark>& Sparks() {
    static const std::vector<Spark> sparks = [] {
        std::vector<Spark> list;
        std::uint64_t state = 0x5EED0F0A7A1Aull;
        for (int i = 0; i < 700; ++i) {
            Spark spark;
            spark.offset = Random(state);
            const double angle = (Random(state) - 0.5) * 1.1;
            const double speed = 2.1 + Random(state) * 0.5;
            spark.vx = std::sin(angle) * speed;
            spark.vy = std::cos(angle) * speed;
            spark.hue = Random(state);
            list.push_back(spark);
        }
        return list;
    }();
    return sparks;
}

void AddGlow(std::vector<float>& light, int width, int height, double px, double py, double radius,
             double r, double g, double b) {
    const int x0 = std::max(0, int(px - radius * 2)),
              x1 = std::min(width - 1, int(px + radius * 2));
    const int y0 = std::max(0, int(py - radius * 2)),
              y1 = std::min(height - 1, int(py + radius * 2));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - px, dy = y + 0.5 - py;
            const double w = std::exp(-(dx * dx + dy * dy) / (radius * radius));
            float* p = &light[(std::size_t(y) * width + x) * 3];
            p[0] += float(r * w);
            p[1] += float(g * w);
            p[2] += float(b * w);
        }
    }
}

}  // namespace

void RenderFountain(double phase, RgbImage& frame) {
    const int w = frame.width, h = frame.height;
    std::vector<float> light(std::size_t(w) * h * 3, 0.0f);
    const double gravity = -4.6;  // view units per life squared
    const double floorY = -0.36, nozzleY = -0.34;
    const int lives = 3;  // launches per spark per loop
    const double pixelsPerX = w / kScreenAspect, pixelsPerY = h;
    for (const Spark& spark : Sparks()) {
        // A short trail: the same spark slightly earlier in its life, dimmer.
        for (int trail = 0; trail < 8; ++trail) {
            double age = phase * lives + spark.offset - trail * 0.007;
            age -= std::floor(age);
            const double x = spark.vx * age * 0.8;
            const double y = nozzleY + spark.vy * age + 0.5 * gravity * age * age;
            if (y < floorY) continue;
            const double fade = (1.0 - age) * (1.0 - trail * 0.11);
            const double hue = spark.hue * kTwoPi;
            const double r = 0.6 + 0.4 * std::cos(hue), g = 0.5 + 0.4 * std::cos(hue + 2.1),
                         b = 0.6 + 0.4 * std::cos(hue + 4.2);
            const double px = (x + kScreenAspect / 2) * pixelsPerX, py = (0.5 - y) * pixelsPerY;
            AddGlow(light, w, h, px, py, 2.2, r * fade * 0.6, g * fade * 0.6, b * fade * 0.6);
            // Its reflection in the floor, fainter.
            const double ry = (0.5 - (2 * floorY - y)) * pixelsPerY;
            AddGlow(light, w, h, px, ry, 2.2, r * fade * 0.18, g * fade * 0.18, b * fade * 0.22);
        }
    }
    // The nozzle's pulsing glow, pulsing four times per loop.
    const double pulse = 0.8 + 0.2 * std::sin(kTwoPi * phase * 4);
    AddGlow(light, w, h, w / 2.0, (0.5 - nozzleY) * pixelsPerY, 9.0, 0.9 * pulse, 0.7 * pulse,
            0.4 * pulse);
    for (int y = 0; y < h; ++y) {
        const double vy = ViewY(y, h);
        // Night sky brightening toward a violet horizon above the floor line, a dark floor below.
        const double horizon = vy > floorY ? std::exp(-(vy - floorY) * 5.0) : 0.0;
        const double base = vy > floorY ? 0.05 + 0.1 * (0.5 - vy) : 0.09;
        for (int x = 0; x < w; ++x) {
            const float* p = &light[(std::size_t(y) * w + x) * 3];
            const double grid =
                (vy < floorY && std::fmod(std::fabs(ViewX(x, w)) * 10.0, 1.0) < 0.06) ? 0.08 : 0.0;
            PutPixel(frame, x, y, base * 0.3 + horizon * 0.35 + p[0],
                     base * 0.35 + horizon * 0.08 + p[1] + grid * 0.5,
                     base + horizon * 0.4 + p[2] + grid);
        }
    }
}

}  // namespace forge
