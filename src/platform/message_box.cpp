// "ERROR" message boxes: SDL's simple message box, and always the same line on stderr.
#include <SDL.h>

#include <cstdio>

#include "platform/platform.h"

namespace platform {

void ShowErrorBox(const char* text) {
    std::fprintf(stderr, "ERROR: %s\n", text);
    // Only with a real display: SDL's dummy and offscreen drivers have no message boxes.
    const std::string driver = VideoDriverName();
    if (driver == "x11" || driver == "wayland") {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "ERROR", text, nullptr);
    }
}

}  // namespace platform
