// The 3x5 font: each character five rows of three bits, the top row first, the leftmost pixel
// the highest bit.
#include "host/pixel_digits.h"

#include <array>
#include <cstdint>

namespace {

using Glyph = std::array<std::uint8_t, 5>;

// The leading zero makes these octal, and one octal digit is exactly one row of three bits. The 2
// reads 111, 001, 111, 100, 111 from top to bottom.
constexpr Glyph kDigits[10] = {
    {07, 05, 05, 05, 07}, {02, 06, 02, 02, 07}, {07, 01, 07, 04, 07}, {07, 01, 07, 01, 07},
    {05, 05, 07, 01, 01}, {07, 04, 07, 01, 07}, {07, 04, 07, 05, 07}, {07, 01, 01, 01, 01},
    {07, 05, 07, 05, 07}, {07, 05, 07, 01, 07},
};
constexpr Glyph kColon = {00, 02, 00, 02, 00};
constexpr Glyph kSlash = {01, 01, 02, 04, 04};
constexpr Glyph kBlank = {00, 00, 00, 00, 00};

const Glyph& GlyphOf(char c) {
    if (c >= '0' && c <= '9') return kDigits[c - '0'];
    if (c == ':') return kColon;
    if (c == '/') return kSlash;
    return kBlank;
}

constexpr int kAdvance = 4;  // three pixels and the gap

}  // namespace

float PixelDigitsWidth(std::string_view text, float cell) {
    // Each character takes four cells, less the gap after the last: "12:34" is 5 * 4 - 1 = 19
    // cells wide. Empty text would come out as -1 cell, hence its own case.
    return text.empty() ? 0.0f : (static_cast<float>(text.size()) * kAdvance - 1.0f) * cell;
}

void DrawPixelDigits(const Pass2D& pass, std::string_view text, float x, float y, float cell) {
    for (const char c : text) {
        const Glyph& glyph = GlyphOf(c);
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 3; ++column) {
                // Column 0 tests bit 2 and column 2 tests bit 0, so a row of 06 draws the left and
                // middle pixels.
                if ((glyph[row] >> (2 - column) & 1) == 0) continue;
                const float left = x + column * cell;
                const float top = y + row * cell;
                pass.Quad(left, top, left + cell, top + cell);
            }
        }
        x += kAdvance * cell;
    }
}
