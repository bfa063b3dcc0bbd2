// Procedural material pictures. Noise comes from an integer hash of the lattice point and a
// fixed seed, so every run paints the same pixels.
#include "pictures/texture_image.h"

#include <algorithm>
#include <cmath>

#include "forge_math.h"

namespace forge::scenery {
namespace {

// Paints materials pixel by pixel from functions of u and v. Hash scrambles a grid point and seed
// into 32 bits, Lattice wraps the point and turns its hash into 0..1, TileNoise blends four such
// corners, and TileFractal adds up octaves of that. Each texture function hands Paint a lambda
// that returns one colour, and Paint clamps it and stores it through Image::Set. Offsets added to
// the seed keep the noise layers of one material from lining up.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float Lattice(int x, int y, int period, std::uint32_t seed) {
    // The added period lifts negatives: with period 4, -1 becomes 3 and 4 becomes 0. The period
    // must be above zero.
    const int px = ((x % period) + period) % period, py = ((y % period) + period) % period;
    // 24 bits fit a float exactly, so the result spans 0 to 1 inclusive.
    return static_cast<float>(
               Hash(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py), seed) &
               0xFFFFFF) /
           static_cast<float>(0xFFFFFF);
}

// Flat at both ends (0.25 gives about 0.156), so noise cells join without visible creases.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

std::uint8_t ToByte(float v) {
    // The clamp keeps the cast from wrapping; 0.5 rounds up to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

Rgb Clamp(Rgb c) {
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f)};
}

}  // namespace

// Three bytes a pixel, rows packed: in a picture 4 wide, (1, 2) starts at byte 27. x and y must
// lie inside the picture.
void Image::Set(int x, int y, Rgb c) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    rgb[i] = ToByte(c.r);
    rgb[i + 1] = ToByte(c.g);
    rgb[i + 2] = ToByte(c.b);
}

Rgb Image::Get(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i] / 255.0f, rgb[i + 1] / 255.0f, rgb[i + 2] / 255.0f};
}

float TileNoise(float x, float y, int period, std::uint32_t seed) {
    // floor, not a plain cast, keeps the fraction in 0..1 for negative coordinates.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = Smooth(x - x0), fy = Smooth(y - y0);
    const float a = Lattice(x0, y0, period, seed), b = Lattice(x0 + 1, y0, period, seed);
    const float c = Lattice(x0, y0 + 1, period, seed), d = Lattice(x0 + 1, y0 + 1, period, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Coordinates and period double together, so the higher octaves still repeat along with the first.
// Three octaves weigh 0.5, 0.25 and 0.125; dividing by their sum of 0.875 returns the result to
// 0..1. octaves must be at least 1.
float TileFractal(float x, float y, int period, int octaves, std::uint32_t seed) {
    float sum = 0.0f, amplitude = 0.5f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * TileNoise(x, y, period, seed + 101u * o);
        norm += amplitude;
        x *= 2.0f;
        y *= 2.0f;
        period *= 2;
        amplitude *= 0.5f;
    }
    return sum / norm;
}

Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }

// Fills the picture from a function of normalised coordinates (0..1, y down).
template <typename F>
Image Paint(int w, int h, F f) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Samples at pixel centres, so for a width of 4 u is 0.125, 0.375, 0.625 and 0.875,
            // and int(u * n) stays below n.
            img.Set(x, y, Clamp(f((x + 0.5f) / w, (y + 0.5f) / h)));
        }
    }
    return img;
}

Image WoodTexture(int size, Rgb light, Rgb dark, std::uint32_t seed) {
    return Paint(size, size, [&](float u, float v) {
        // Planks run along u; rings come from a warped distance across v.
        const float warp = TileFractal(u * 4, v * 4, 4, 3, seed);
        const float plank = std::floor(v * 4.0f);
        // About six rings per plank; the last term shifts each plank's phase so that neighbours
        // differ.
        const float grain = std::sin((v * 4.0f - plank) * 40.0f + warp * 9.0f + plank * 1.7f);
        Rgb c = Mix(light, dark, 0.5f + 0.5f * grain * 0.8f);
        // Distance to the nearest plank edge, the picture's own top and bottom included, so seams
        // meet when it repeats.
        const float seam = std::fabs(v * 4.0f - std::round(v * 4.0f));
        if (seam < 0.02f) c = Scale(dark, 0.6f);
        return Scale(c, 0.9f + 0.2f * TileNoise(u * 32, v * 32, 32, seed + 7));
    });
}

Image MetalTexture(int size, Rgb base, std::uint32_t seed) {
    return Paint(size, size, [&](float u, float v) {
        // 4 cells across against 128 down stretches the noise into streaks along u.
        const float brushed = TileNoise(u * 4, v * 128, 128, seed);
        const float blotch = TileFractal(u * 4, v * 4, 4, 3, seed + 3);
        return Scale(base, 0.8f + 0.25f * brushed + 0.15f * (blotch - 0.5f));
    });
}

Image CarpetTexture(int size, Rgb base, Rgb fleck, std::uint32_t seed) {
    return Paint(size, size, [&](float u, float v) {
        const float fine = TileNoise(u * 128, v * 128, 128, seed);
        const float mid = TileFractal(u * 8, v * 8, 8, 3, seed + 5);
        Rgb c = Scale(base, 0.75f + 0.3f * mid + 0.15f * fine);
        // Only the peaks of the noise pass the threshold, which scatters small flecks.
        if (TileNoise(u * 64, v * 64, 64, seed + 9) > 0.86f) c = Mix(c, fleck, 0.7f);
        return c;
    });
}

Image FabricTexture(int size, Rgb base, std::uint32_t seed) {
    return Paint(size, size, [&](float u, float v) {
        // At pixel centres u * size is x + 0.5, so the sine flips between 1 and -1 and the threads
        // are one pixel wide.
        const float weaveU = 0.5f + 0.5f * std::sin(u * size * kPi);
        const float weaveV = 0.5f + 0.5f * std::sin(v * size * kPi);
        const float fold = TileFractal(u * 4, v * 4, 4, 2, seed);
        return Scale(base, 0.75f + 0.12f * weaveU + 0.12f * weaveV + 0.2f * (fold - 0.5f));
    });
}

Image PlasticTexture(int size, Rgb base, std::uint32_t seed) {
    return Paint(size, size, [&](float u, float v) {
        const float n = TileFractal(u * 8, v * 8, 8, 2, seed);
        // A soft highlight band keeps flat plastic from looking like paper.
        const float band = std::exp(-std::pow((u + v - 0.7f) * 3.0f, 2.0f));
        return Mix(Scale(base, 0.9f + 0.1f * n), Rgb{1, 1, 1}, 0.18f * band);
    });
}

Image ConcreteTexture(int size, Rgb base, std::uint32_t seed) {
    return Paint(size, size, [&](float u, float v) {
        const float n = TileFractal(u * 8, v * 8, 8, 5, seed);
        float c = 0.78f + 0.35f * (n - 0.5f);
        if (TileNoise(u * 96, v * 96, 96, seed + 1) > 0.93f) c *= 0.8f;
        return Scale(base, c);
    });
}

Image TilesTexture(int size, int tiles, Rgb a, Rgb b, std::uint32_t seed) {
    return Paint(size, size, [&](float u, float v) {
        const int tx = static_cast<int>(u * tiles), ty = static_cast<int>(v * tiles);
        const float fx = u * tiles - tx, fy = v * tiles - ty;
        // An even tile count keeps the checkerboard alternating across a repeat.
        Rgb c = ((tx + ty) % 2 == 0) ? a : b;
        c = Scale(c, 0.9f + 0.15f * TileFractal(u * 16, v * 16, 16, 3, seed));
        // Only the left and top edges are darkened, so neighbours share a single joint.
        if (fx < 0.04f || fy < 0.04f) c = Scale(c, 0.55f);
        return c;
    });
}

Image ScreenGlowTexture(int size, Rgb glow, std::uint32_t seed) {
    return Paint(size, size, [&](float u, float v) {
        Rgb c = Mix(Scale(glow, 0.35f), glow, 1.0f - v);
        // Rows of "text" in a few lengths, like an editor or a tracker.
        const int row = static_cast<int>(v * 24);
        const float inRow = v * 24 - row;
        // Sampled by row alone, so a line has one length, between 0.2 and 0.9; the noise test
        // below cuts it into words.
        const float len = 0.2f + 0.7f * TileNoise(row * 3.1f, 0.5f, 97, seed);
        if (inRow > 0.3f && inRow < 0.75f && u > 0.08f && u < 0.08f + len &&
            TileNoise(u * 60, row * 1.0f, 60, seed + 2) > 0.35f) {
            c = Mix(c, Rgb{1, 1, 1}, 0.6f);
        }
        const float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        if (edge < 0.03f) c = Scale(c, 0.3f);
        return c;
    });
}

Image SpeakerTexture(int size) {
    return Paint(size, size * 2, [&](float u, float v) {
        // Two cones stacked on a black baffle; the picture is twice as tall as wide.
        Rgb c{0.08f, 0.08f, 0.09f};
        for (float cy : {0.27f, 0.73f}) {
            // v covers twice the distance u does, so doubling dy keeps the cones round.
            const float dx = (u - 0.5f), dy = (v - cy) * 2.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Largest radius first: each smaller disc paints over the one before.
            if (r < 0.42f) c = {0.18f, 0.18f, 0.2f};
            if (r < 0.38f) c = Scale(Rgb{0.3f, 0.3f, 0.32f}, 0.6f + 0.4f * (r / 0.38f));
            if (r < 0.12f) c = {0.12f, 0.12f, 0.13f};
            if (std::fabs(r - 0.40f) < 0.01f) c = {0.55f, 0.55f, 0.6f};
        }
        return c;
    });
}

Image MirrorTilesTexture(int size, std::uint32_t seed) {
    return Paint(size, size, [&](float u, float v) {
        const int n = 16;
        const int tx = static_cast<int>(u * n), ty = static_cast<int>(v * n);
        const float f = Lattice(tx, ty, n, seed);
        Rgb c = Mix(Rgb{0.45f, 0.5f, 0.6f}, Rgb{1.0f, 1.0f, 1.0f}, f);
        // Maps 0.9..1 to 0..0.5, so these few bright tiles run from pink to halfway towards light
        // blue.
        if (f > 0.9f) c = Mix(Rgb{1.0f, 0.6f, 0.9f}, Rgb{0.5f, 0.9f, 1.0f}, f * 5 - 4.5f);
        const float fx = u * n - tx, fy = v * n - ty;
        if (fx < 0.08f || fy < 0.08f) c = {0.15f, 0.15f, 0.15f};
        return c;
    });
}

Image StripesTexture(int size, int stripes, Rgb a, Rgb b, bool vertical) {
    return Paint(size, size, [&](float u, float v) {
        const float s = vertical ? u : v;
        return (static_cast<int>(s * stripes) % 2 == 0) ? a : b;
    });
}

Image KeyboardTexture(int size) {
    return Paint(size, size / 2, [&](float u, float v) {
        const int cols = 15, rows = 5;
        const float fx = u * cols - std::floor(u * cols), fy = v * rows - std::floor(v * rows);
        if (fx > 0.1f && fx < 0.9f && fy > 0.12f && fy < 0.88f) return Rgb{0.82f, 0.82f, 0.78f};
        return Rgb{0.3f, 0.3f, 0.3f};
    });
}

Image OrganKeysTexture(int size) {
    // One octave of seven white keys across u; black keys in the upper part of v.
    return Paint(size, size, [&](float u, float v) {
        const float k = u * 7.0f;
        const float fx = k - std::floor(k);
        Rgb c{0.95f, 0.93f, 0.86f};
        if (fx < 0.03f || fx > 0.97f) c = {0.35f, 0.35f, 0.35f};
        const int white = static_cast<int>(k);
        const bool blackAfter = white != 2 && white != 6;
        // A black key straddles two white ones: k = 1.8 and k = 2.1 both fall on it, while 2.8
        // does not.
        if (v < 0.6f && ((blackAfter && fx > 0.7f) || (white != 0 && white != 3 && fx < 0.3f))) {
            c = {0.07f, 0.07f, 0.08f};
        }
        return c;
    });
}

Image LampTexture(int size, Rgb glow) {
    return Paint(size, size, [&](float u, float v) {
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float r = std::sqrt(dx * dx + dy * dy);
        // Pure glow is reached at r of about 0.45, just before the picture's edge at 0.5.
        return Mix(Rgb{1, 1, 1}, glow, std::clamp(r * 2.2f, 0.0f, 1.0f));
    });
}

Image SkinTexture(int size, Rgb base, std::uint32_t seed) {
    return Paint(size, size, [&](float u, float v) {
        // Brightness stays within 0.92 to 1.04, a faint mottling.
        return Scale(base, 0.92f + 0.12f * TileFractal(u * 8, v * 8, 8, 3, seed));
    });
}

}  // namespace forge::scenery
