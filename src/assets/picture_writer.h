// Writing rendered frames as PNG files (stills of the show) with DevIL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgbTopDown holds width * height RGB pixels, top row first. Overwrites an existing file.
// False when the file cannot be written.
bool SavePng(const std::string& path, const std::vector<std::uint8_t>& rgbTopDown, int width,
             int height);
