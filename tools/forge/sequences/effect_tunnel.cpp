// Tunnel: every pixel's angle and inverse distance index a tiled texture that flies toward the
// viewer and turns; the texture is periodic, and both motions advance whole tiles per loop.
#include <cmath>

#include "sequences/effects.h"

namespace forge {

void RenderTunnel(double phase, RgbImage& frame) {
    const double a = kTwoPi * phase;
    // The tunnel's vanishing point sways on a closed path.
    const double ox = 0.12 * std::sin(a), oy = 0.08 * std::sin(2 * a);
    for (int y = 0; y < frame.height; ++y) {
        const double vy = ViewY(y, frame.height) - oy;
        for (int x = 0; x < frame.width; ++x) {
            const double vx = ViewX(x, frame.width) - ox;
            const double r = std::sqrt(vx * vx + vy * vy) + 1e-4;
            const double angle = std::atan2(vy, vx) / kTwoPi;  // -0.5 .. 0.5
            const double depth = 0.35 / r;
            // 8 tiles around; 6 tiles of flight and a quarter turn per loop. The checker repeats
            // every second tile, so both advance by an even number of tiles.
            const double u = angle * 8.0 + phase * 2.0 + 0.6 * std::sin(depth * 0.8 + a);
            const double v = depth * 2.0 + phase * 6.0;
            const double fu = u - std::floor(u), fv = v - std::floor(v);
            const bool check = (int(std::floor(u)) + int(std::floor(v))) & 1;
            // Glowing tile edges over two-tone tiles.
            const double edge =
                std::exp(-std::pow(std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv)) * 9.0, 2));
            double cr = check ? 0.85 : 0.12, cg = check ? 0.25 : 0.1, cb = check ? 0.6 : 0.45;
            cr += edge * 0.6;
            cg += edge * 0.9;
            cb += edge * 1.0;
            // Far parts fade into the dark; a light at the end of the tunnel.
            const double fog = std::min(1.0, r * 2.6);
            const double glow = std::exp(-r * 18.0) * 1.2;
            PutPixel(frame, x, y, cr * fog + glow, cg * fog + glow * 0.9, cb * fog + glow * 0.7);
        }
    }
}

}  // namespace forge
