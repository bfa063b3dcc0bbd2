// XGetImage over the whole window, taken apart with the visual's colour masks.
#include "window_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace {

// The 8-bit channel a mask selects (masks of 8 contiguous bits on true-colour screens).
int Channel(unsigned long pixel, unsigned long mask) {
    // A zero mask has no set bit, so the loop below would never find one to stop at.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    // With mask 0xFF00 the shift is 8, so pixel 0x336699 gives 0x6600 >> 8 = 0x66.
    return static_cast<int>((pixel & mask) >> shift) & 0xFF;
}

}  // namespace

// Rows past the bottom edge are dropped, so the result can be shorter than asked for. Columns are
// not clipped: x + regionWidth must stay within width.
std::vector<std::uint8_t> WindowGrab::Region(int x, int y, int regionWidth,
                                             int regionHeight) const {
    std::vector<std::uint8_t> pixels;
    for (int row = y; row < y + regionHeight && row < height; ++row) {
        // Three bytes a pixel: in a grab 1024 wide, row 2 and x 5 start at (2 * 1024 + 5) * 3 =
        // 6159.
        const std::size_t start = (static_cast<std::size_t>(row) * width + x) * 3;
        pixels.insert(pixels.end(), rgb.begin() + start, rgb.begin() + start + regionWidth * 3);
    }
    return pixels;
}

WindowGrab GrabWindow(const std::string& windowId) {
    WindowGrab grab;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return grab;
    // The id is read as decimal; one written in hex with 0x would come out as 0.
    const Window window = std::strtoul(windowId.c_str(), nullptr, 10);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height,
                                  AllPlanes, ZPixmap);
        // The size is set only once there is an image, so a failed grab stays 0 by 0 with no
        // pixels.
        if (image != nullptr) {
            grab.width = attributes.width;
            grab.height = attributes.height;
            grab.rgb.reserve(static_cast<std::size_t>(grab.width) * grab.height * 3);
            for (int y = 0; y < grab.height; ++y) {
                for (int x = 0; x < grab.width; ++x) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    grab.rgb.push_back(static_cast<std::uint8_t>(Channel(pixel, image->red_mask)));
                    grab.rgb.push_back(
                        static_cast<std::uint8_t>(Channel(pixel, image->green_mask)));
                    grab.rgb.push_back(static_cast<std::uint8_t>(Channel(pixel, image->blue_mask)));
                }
            }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return grab;
}
