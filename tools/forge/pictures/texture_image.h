// RGB pictures made by the forge for scene materials: procedural surfaces (wood, metal,
// carpet, fabric, plastic, glowing screens...) and text boards, written as JPEG through DevIL.
// Rows are stored top row first. Everything is a pure function of its arguments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rgb_image.h"

namespace forge::scenery {

struct Rgb {
    float r = 0, g = 0, b = 0;  // 0..1
};

// The forge's RGB picture with colour access in 0..1, so it is written like every other picture.
struct Image : RgbImage {
    Image(int w, int h) : RgbImage(w, h) {}
    void Set(int x, int y, Rgb c);
    Rgb Get(int x, int y) const;
};

// Smooth value noise in 0..1 that tiles with the given period (in lattice cells), from a
// fixed seed.
float TileNoise(float x, float y, int period, std::uint32_t seed);
// Sum of octaves of TileNoise, also tiling over `period` at the base octave.
float TileFractal(float x, float y, int period, int octaves, std::uint32_t seed);

Rgb Mix(Rgb a, Rgb b, float t);
Rgb Scale(Rgb a, float s);

Image WoodTexture(int size, Rgb light, Rgb dark, std::uint32_t seed);
Image MetalTexture(int size, Rgb base, std::uint32_t seed);
Image CarpetTexture(int size, Rgb base, Rgb fleck, std::uint32_t seed);
Image FabricTexture(int size, Rgb base, std::uint32_t seed);
Image PlasticTexture(int size, Rgb base, std::uint32_t seed);
Image ConcreteTexture(int size, Rgb base, std::uint32_t seed);
Image TilesTexture(int size, int tiles, Rgb a, Rgb b, std::uint32_t seed);
Image ScreenGlowTexture(int size, Rgb glow, std::uint32_t seed);
Image SpeakerTexture(int size);
Image MirrorTilesTexture(int size, std::uint32_t seed);
Image StripesTexture(int size, int stripes, Rgb a, Rgb b, bool vertical);
Image KeyboardTexture(int size);
Image OrganKeysTexture(int size);
Image LampTexture(int size, Rgb glow);
Image SkinTexture(int size, Rgb base, std::uint32_t seed);
// Lines of text centred on a plain or gradient board, rendered with Pango; the first line big.
Image TextBoardTexture(int width, int height, const std::vector<std::string>& lines, Rgb ink,
                       Rgb top, Rgb bottom, const char* font);

}  // namespace forge::scenery
