// Reads the pixels of an X window as the screen shows them (XGetImage), for tests that check
// what a window really displays.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct WindowGrab {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // top row first

    std::array<int, 3> At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // The pixels of a rectangle, row by row.
    std::vector<std::uint8_t> Region(int x, int y, int regionWidth, int regionHeight) const;
};

// The window's pixels on the display named by DISPLAY; empty when the display or the window
// cannot be reached. Works on a 24- or 32-bit true-colour screen such as Xvfb's.
WindowGrab GrabWindow(const std::string& windowId);
