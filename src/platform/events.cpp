// The event pump: SDL events translated into the few kinds the show's window procedure knows.
#include <SDL.h>

#include "platform/platform.h"
#include "platform/quit_signals_internal.h"

namespace platform {

bool PollEvent(Event& event) {
    if (TakeQuitRequest()) {
        event = Event{EventKind::CloseRequest};
        return true;
    }
    SDL_Event sdl;
    while (SDL_WasInit(SDL_INIT_VIDEO) && SDL_PollEvent(&sdl)) {
        switch (sdl.type) {
            case SDL_QUIT:
                event = Event{EventKind::CloseRequest};
                return true;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                event = Event{sdl.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp};
                event.key = static_cast<int>(sdl.key.keysym.sym);
                return true;
            case SDL_MOUSEMOTION:
                event = Event{EventKind::PointerMoved};
                event.x = sdl.motion.x;
                event.y = sdl.motion.y;
                return true;
            case SDL_WINDOWEVENT:
                switch (sdl.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        event = Event{EventKind::CloseRequest};
                        return true;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        event = Event{EventKind::Minimised};
                        return true;
                    case SDL_WINDOWEVENT_RESTORED:
                        event = Event{EventKind::Restored};
                        return true;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // In pixels: on a scaled desktop the window's size is in points.
                        event = Event{EventKind::Resized};
                        GetDrawableSize(event.width, event.height);
                        return true;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    return false;
}

}  // namespace platform
