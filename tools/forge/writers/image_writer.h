// Writes RgbImages as JPEG (quality 90) or PNG through DevIL, creating the parent folders.
// Safe to call from several threads: DevIL keeps one global state, so writes are serialised.
#pragma once

#include <string>

#include "rgb_image.h"

namespace forge {

// False on failure, after one line on stderr naming the file.
bool WriteJpeg(const RgbImage& image, const std::string& path);
bool WritePng(const RgbImage& image, const std::string& path);

}  // namespace forge
