// Writes small picture files for tests with DevIL: pixels are given top row first with 1 (grey),
// 2 (grey+alpha), 3 (RGB) or 4 (RGBA) bytes each; the file type follows the extension.
// paletted: store the picture as colour indexes into a palette (PNG).
#pragma once

#include <IL/il.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/devil.h"

inline bool WriteTestPicture(const std::string& path, int width, int height, int channels,
                             const std::vector<std::uint8_t>& topDown, bool paletted = false) {
    static const ILenum formats[] = {0, IL_LUMINANCE, IL_LUMINANCE_ALPHA, IL_RGB, IL_RGBA};
    StartDevIL();
    ilEnable(IL_FILE_OVERWRITE);
    // ilTexImage takes the bottom row first; the PNG and JPEG writers turn it upright.
    const std::size_t stride = static_cast<std::size_t>(width) * channels;
    std::vector<std::uint8_t> bottomUp(topDown.size());
    for (int y = 0; y < height; ++y) {
        std::copy(topDown.begin() + y * stride, topDown.begin() + (y + 1) * stride,
                  bottomUp.begin() + (height - 1 - y) * stride);
    }
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool ok = ilTexImage(width, height, 1, static_cast<ILubyte>(channels), formats[channels],
                         IL_UNSIGNED_BYTE, bottomUp.data()) &&
              (!paletted || ilConvertImage(IL_COLOUR_INDEX, IL_UNSIGNED_BYTE)) &&
              ilSaveImage(path.c_str());
    ilDeleteImages(1, &image);
    while (ilGetError() != IL_NO_ERROR) {
    }
    return ok;
}

// A width x height RGB picture whose top half is `top` and bottom half `bottom`.
inline std::vector<std::uint8_t> TwoBandPicture(int width, int height, std::uint8_t const (&top)[3],
                                                std::uint8_t const (&bottom)[3]) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* colour = y < height / 2 ? top : bottom;
            bytes.insert(bytes.end(), colour, colour + 3);
        }
    }
    return bytes;
}
