// Writing RGB pictures with DevIL: the show's stills, and pictures that tests make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgbTopDown holds width * height RGB pixels, top row first. The format follows the file's
// extension (.png, .jpg, ...). Overwrites an existing file. False when it cannot be written.
bool SavePicture(const std::string& path, const std::vector<std::uint8_t>& rgbTopDown, int width,
                 int height);
