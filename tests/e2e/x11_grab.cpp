// XGetImage of the whole window: the server hands back one consistent picture, so a grab never
// mixes two of the program's frames.
#include "x11_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace {

// The 8-bit value of one colour channel of a pixel, given the channel's mask.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long maximum = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / maximum);
}

// Xlib's default handler ends the process; a window that went away just gives no picture.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

WindowPicture GrabWindow(const std::string& windowId) {
    WindowPicture picture;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return picture;
    XErrorHandler previous = XSetErrorHandler(IgnoreError);
    const Window window = std::strtoul(windowId.c_str(), nullptr, 10);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height,
                                  AllPlanes, ZPixmap);
        if (image) {
            picture.width = attributes.width;
            picture.height = attributes.height;
            picture.rgb.reserve(static_cast<std::size_t>(picture.width) * picture.height * 3);
            for (int y = 0; y < picture.height; ++y) {
                for (int x = 0; x < picture.width; ++x) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    picture.rgb.push_back(Channel(pixel, image->red_mask));
                    picture.rgb.push_back(Channel(pixel, image->green_mask));
                    picture.rgb.push_back(Channel(pixel, image->blue_mask));
                }
            }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    XSetErrorHandler(previous);
    return picture;
}
