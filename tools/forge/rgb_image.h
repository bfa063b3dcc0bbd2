// A plain 8-bit RGB picture, top row first, as the forge's pictures and sequence frames are built
// before they are written to JPEG or PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace forge {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, row 0 is the top

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), rgb(std::size_t(w) * std::size_t(h) * 3) {}

    std::uint8_t* Pixel(int x, int y) { return &rgb[(std::size_t(y) * width + x) * 3]; }
    const std::uint8_t* Pixel(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

}  // namespace forge
