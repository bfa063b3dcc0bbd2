// Shared between the platform files only: the one SDL window of the program.
#pragma once

#include <SDL.h>

namespace platform {
SDL_Window* PlatformWindow();  // null while no window exists
}
