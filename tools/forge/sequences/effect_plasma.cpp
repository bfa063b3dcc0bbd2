// Plasma: a sum of travelling sine fields looked up in a cycling palette. Every time term turns
// a whole number of times per loop, so the last frame leads back into the first.
#include <cmath>

#include "sequences/effects.h"

namespace forge {

void RenderPlasma(double phase, RgbImage& frame) {
    const double a = kTwoPi * phase;
    // Two blobs that circle the screen once per loop.
    const double bx = 0.45 * std::cos(a), by = 0.3 * std::sin(2 * a);
    const double cx = 0.4 * std::sin(a + 1.0), cy = 0.32 * std::cos(a);
    for (int y = 0; y < frame.height; ++y) {
        const double vy = ViewY(y, frame.height);
        for (int x = 0; x < frame.width; ++x) {
            const double vx = ViewX(x, frame.width);
            double v = std::sin(vx * 9.0 + a);
            v += std::sin((vy * 7.0 + vx * 3.0) - 2 * a);
            v += std::sin(std::hypot(vx - bx, vy - by) * 14.0 - a * 3);
            v += std::sin(std::hypot(vx - cx, vy - cy) * 11.0 + a * 2);
            const double k = v * 0.25 * 3.14159265 + a;
            double r = 0.5 + 0.5 * std::sin(k);
            double g = 0.5 + 0.5 * std::sin(k + 2.1 + std::sin(a));
            double b = 0.5 + 0.5 * std::sin(k + 4.2);
            // Soft bright ridges where the field crosses zero.
            const double ridge = std::exp(-v * v * 6.0) * 0.35;
            PutPixel(frame, x, y, r * 0.9 + ridge, g * 0.7 + ridge, b + ridge);
        }
    }
}

}  // namespace forge
