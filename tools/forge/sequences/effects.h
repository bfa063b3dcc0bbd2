// The software effects behind the big screen's picture sequences. Each renders one frame of a
// seamless loop: phase runs over [0, 1) and phase 1 would equal phase 0, so frame N-1 flows into
// frame 0. Frames are square textures shown on the 4:3 big screen, so every effect works in view
// coordinates that are 4/3 as wide as they are tall and pre-squashes them into the square.
#pragma once

#include <cmath>

#include "rgb_image.h"

namespace forge {

using EffectRenderer = void (*)(double phase, RgbImage& frame);

void RenderPlasma(double phase, RgbImage& frame);
void RenderTunnel(double phase, RgbImage& frame);
void RenderRotozoom(double phase, RgbImage& frame);
void RenderFountain(double phase, RgbImage& frame);

constexpr double kTwoPi = 6.283185307179586;
constexpr double kScreenAspect = 4.0 / 3.0;

// View coordinates of a frame pixel's centre: x in [-2/3, 2/3], y in [-1/2, 1/2], y up.
inline double ViewX(int x, int width) { return ((x + 0.5) / width - 0.5) * kScreenAspect; }
inline double ViewY(int y, int height) { return 0.5 - (y + 0.5) / height; }

inline std::uint8_t ToByte(double v) {
    return std::uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255.0 + 0.5));
}

inline void PutPixel(RgbImage& frame, int x, int y, double r, double g, double b) {
    std::uint8_t* p = frame.Pixel(x, y);
    p[0] = ToByte(r);
    p[1] = ToByte(g);
    p[2] = ToByte(b);
}

}  // namespace forge
