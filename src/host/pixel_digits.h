// Digits, ':' and '/' in a font of 3x5 pixels, drawn as quads of a 2D pass: enough for the
// player's time line, with no font to load.
#pragma once

#include <string_view>

#include "demo/pass_2d.h"

// One pixel of the font is cell x cell screen pixels; a character is 3 wide, 5 high, with one
// pixel between characters.
float PixelDigitsWidth(std::string_view text, float cell);
constexpr float PixelDigitsHeight(float cell) { return 5.0f * cell; }

// Draws text with its top left corner at (x, y), in the pass's colour and blending; characters
// the font lacks are left as spaces.
void DrawPixelDigits(const Pass2D& pass, std::string_view text, float x, float y, float cell);
