// The event pump: SDL events translated into the few kinds the show's window procedure knows.
#include <SDL.h>

#include "platform/platform.h"
#include "platform/quit_signals_internal.h"

namespace platform {
namespace {

// F11, or Enter with Alt and no other modifier, as players and games take them.
bool IsFullscreenKey(const SDL_Keysym& key) {
    if (key.sym == SDLK_F11) return (key.mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_ALT | KMOD_GUI)) == 0;
    const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
    const Uint16 alt = key.mod & KMOD_ALT;
    return enter && alt != 0 && (key.mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_GUI)) == 0;
}

// The player's code of a key SDL codes above 255; the key's own code for the rest.
int KeyCode(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_LEFT:
            return kPlayerKeyLeft;
        case SDLK_RIGHT:
            return kPlayerKeyRight;
        case SDLK_PAGEUP:
            return kPlayerKeyPageUp;
        case SDLK_PAGEDOWN:
            return kPlayerKeyPageDown;
        case SDLK_HOME:
            return kPlayerKeyHome;
        case SDLK_F3:
            return kPlayerKeyF3;
        default:
            return static_cast<int>(sym);
    }
}

// The show's event for an SDL event; false for the many the show has no use for.
bool Translate(const SDL_Event& sdl, Event& event) {
    switch (sdl.type) {
        case SDL_QUIT:
            event = Event{EventKind::CloseRequest};
            return true;
        case SDL_KEYDOWN:
            if (IsFullscreenKey(sdl.key.keysym)) {
                // Held, the key repeats: one toggle for each press.
                if (sdl.key.repeat != 0) return false;
                event = Event{EventKind::FullscreenToggle};
                return true;
            }
            [[fallthrough]];
        case SDL_KEYUP:
            event = Event{sdl.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp};
            event.key = KeyCode(sdl.key.keysym.sym);
            event.repeat = sdl.key.repeat != 0;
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
                    return false;
            }
        default:
            return false;
    }
}

}  // namespace

bool PollEvent(Event& event) {
    if (TakeQuitRequest()) {
        event = Event{EventKind::CloseRequest};
        return true;
    }
    SDL_Event sdl;
    while (SDL_WasInit(SDL_INIT_VIDEO) && SDL_PollEvent(&sdl)) {
        if (Translate(sdl, event)) return true;
    }
    return false;
}

bool WaitEvent(Event& event, int timeoutMs) {
    if (PollEvent(event)) return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        const Uint64 now = SDL_GetTicks64();
        if (now >= deadline) return false;
        SDL_Event sdl;
        // A quit signal does not cut the wait short (SDL waits again after it): it is seen at
        // the deadline at the latest.
        if (!SDL_WaitEventTimeout(&sdl, static_cast<int>(deadline - now))) return PollEvent(event);
        if (Translate(sdl, event)) return true;
        if (TakeQuitRequest()) {
            event = Event{EventKind::CloseRequest};
            return true;
        }
    }
}

}  // namespace platform
