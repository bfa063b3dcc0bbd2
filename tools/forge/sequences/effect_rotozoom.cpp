// Rotozoomer: a tiled texture (an XOR pattern under a ringed disc) rotated one full turn per
// loop, with a zoom and a drift that both return to their start.
#include <cmath>
#include <cstdint>

#include "sequences/effects.h"

namespace forge {
namespace {

void Texel(double u, double v, double phase, double& r, double& g, double& b) {
    u -= std::floor(u);
    v -= std::floor(v);
    // 32 XOR cells per tile: coarse enough that a frame samples each cell several times.
    const int iu = int(u * 32), iv = int(v * 32);
    const double pattern = double((iu ^ iv) & 31) / 31.0;
    r = 0.2 + 0.6 * pattern;
    g = 0.1 + 0.35 * pattern;
    b = 0.45 + 0.4 * (1 - pattern);
    // A ringed disc in the middle of each tile; its colours cycle once per loop.
    const double du = u - 0.5, dv = v - 0.5;
    const double d = std::sqrt(du * du + dv * dv);
    if (d < 0.3) {
        const double ring = 0.5 + 0.5 * std::cos(d * 60.0 - kTwoPi * phase * 3);
        r = 1.0 * ring + 0.15;
        g = 0.8 * ring + 0.1 * (1 - ring);
        b = 0.2 + 0.3 * (1 - ring);
    } else if (d < 0.33) {
        r = g = b = 0.05;
    }
}

}  // namespace

void RenderRotozoom(double phase, RgbImage& frame) {
    const double a = kTwoPi * phase;
    const double zoom = 1.6 + 0.9 * std::sin(a);
    const double c = std::cos(a) * zoom, s = std::sin(a) * zoom;
    // The centre of view travels two tiles across per loop, so the scroll closes on itself.
    const double centreU = std::fmod(2.0 * phase, 1.0) + 0.25 * std::sin(a),
                 centreV = 0.3 * std::sin(2 * a);
    for (int y = 0; y < frame.height; ++y) {
        const double vy = ViewY(y, frame.height);
        for (int x = 0; x < frame.width; ++x) {
            const double vx = ViewX(x, frame.width);
            // 2x2 supersampling keeps the XOR pattern from shimmering at small zoom.
            double r = 0, g = 0, b = 0;
            for (int sy = 0; sy < 2; ++sy) {
                for (int sx = 0; sx < 2; ++sx) {
                    const double px = vx + (sx - 0.5) * kScreenAspect / frame.width / 2;
                    const double py = vy + (sy - 0.5) / frame.height / 2;
                    double tr, tg, tb;
                    Texel(centreU + px * c - py * s, centreV + px * s + py * c, phase, tr, tg, tb);
                    r += tr;
                    g += tg;
                    b += tb;
                }
            }
            const double vignette = 1.0 - 0.6 * (vx * vx + vy * vy);
            PutPixel(frame, x, y, r / 4 * vignette, g / 4 * vignette, b / 4 * vignette);
        }
    }
}

}  // namespace forge
