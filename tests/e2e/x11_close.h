// Asks an X window to close the way a window manager does (WM_DELETE_WINDOW), for tests.
#pragma once

#include <string>

// False when the display or the window cannot be reached.
bool SendCloseRequest(const std::string& windowId);
