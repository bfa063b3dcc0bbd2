// What an X window tells the desktop about itself, read through Xlib for tests of the real
// program: its class (which docks match against desktop entries) and its icon.
#pragma once

#include <string>

// The class of WM_CLASS ("partyplace"); empty when the window or the property cannot be read.
std::string WindowClass(const std::string& windowId);

struct WindowIconSize {
    int width = 0;
    int height = 0;
};
// The size of the first picture in the window's _NET_WM_ICON; 0x0 without one.
WindowIconSize WindowIcon(const std::string& windowId);
