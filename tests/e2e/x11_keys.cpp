// XSendEvent of a KeyPress and a KeyRelease, flushed once: both leave in one write, so the
// program's event pump takes them in the same pass.
#include "x11_keys.h"

#include <X11/Xlib.h>

#include <cstdlib>

bool TapKey(const std::string& windowId, const std::string& keysymName) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window window = std::strtoul(windowId.c_str(), nullptr, 10);
    const KeySym keysym = XStringToKeysym(keysymName.c_str());
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    Status sent = 0;
    if (keycode != 0) {
        XEvent event{};
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.subwindow = None;
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        event.xkey.keycode = keycode;
        event.xkey.type = KeyPress;
        sent = XSendEvent(display, window, True, KeyPressMask, &event);
        event.xkey.type = KeyRelease;
        sent = sent && XSendEvent(display, window, True, KeyReleaseMask, &event);
        XFlush(display);
    }
    XCloseDisplay(display);
    return sent != 0;
}
