// Reads what an X window shows, for tests that look at the picture of the real program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // top row first, 3 bytes a pixel

    const std::uint8_t* At(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
};

// The window's contents as the X server holds them now; empty when it cannot be read.
WindowPicture GrabWindow(const std::string& windowId);
