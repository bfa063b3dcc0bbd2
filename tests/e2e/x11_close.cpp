// WM_DELETE_WINDOW through Xlib: the close button's message, without needing a window manager.
#include "x11_close.h"

#include <X11/Xlib.h>

#include <cstdlib>

// Parses the decimal window id, fills a 32-bit client message and sends it over a display
// connection that lives only for this call.
bool SendCloseRequest(const std::string& windowId) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window window = std::strtoul(windowId.c_str(), nullptr, 10);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events it selected.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}
