// Key taps sent straight to an X window, for tests of the real program's key handling.
#pragma once

#include <string>

// Sends a press and a release of the key (an X keysym name such as "Escape") to the window in one
// request batch, so the program receives both together: the tap a frame-based loop can miss.
// False when the display, the window or the key cannot be reached.
bool TapKey(const std::string& windowId, const std::string& keysymName);
