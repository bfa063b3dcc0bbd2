// WM_CLASS through XGetClassHint, _NET_WM_ICON as 32-bit cardinals: width, height, then pixels.
#include "x11_properties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

// Both readers open a display connection of their own, copy what they need out of Xlib's memory
// and free it before closing; a failed read leaves the default result, empty or 0x0.
std::string WindowClass(const std::string& windowId) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    XClassHint hint{};
    std::string name;
    if (XGetClassHint(display, std::strtoul(windowId.c_str(), nullptr, 10), &hint) != 0) {
        if (hint.res_class) name = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    XCloseDisplay(display);
    return name;
}

WindowIconSize WindowIcon(const std::string& windowId) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    WindowIconSize size;
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    // Offset 0 and length 2 count 32-bit units, so only width and height are fetched, not the
    // pixels; a shorter property fails the count test.
    if (XGetWindowProperty(display, std::strtoul(windowId.c_str(), nullptr, 10), icon, 0, 2, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 2) {
        // Xlib hands 32-bit items as longs.
        const long* values = reinterpret_cast<const long*>(data);
        size = {static_cast<int>(values[0]), static_cast<int>(values[1])};
    }
    // Outside the test above because Xlib can return a buffer even when format or count does not
    // fit.
    if (data) XFree(data);
    XCloseDisplay(display);
    return size;
}
