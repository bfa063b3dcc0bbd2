// The host's program-wide values, in one object, Host: the window's input state that the window
// procedure keeps (the main loop reads the close request and Escape; nothing reads the key
// states), the monitor the show plays on, and the loading screen's step count. The show's own
// values (display mode, screen scale, base folder, music, clock, ...) are in demo/demo_state.h.
// ResetHostState puts every value back as the program starts; tests call it before they set
// what they need.
#pragma once

#include <cstdint>

struct HostState {
    std::int32_t WindowActive = 1;     // 1 while the window is not minimised
    std::int32_t KeyStates[256] = {};  // 1 between a key's down and up events
    bool QuitPosted = false;           // set by a close request; ends the main loop
    // Set by any key-down of Escape and never cleared by the show: the main loop ends the show
    // on it, so a tap whose release arrives in the same frame (or while loading) still counts.
    bool EscapePressed = false;
    // The monitor the show plays on (platform::ListMonitors' index): --display's, or the one
    // chosen in the mode dialog; 0, the primary, otherwise.
    std::int32_t DisplayMonitor = 0;
    // The loading screen's steps taken so far; the show never resets it.
    std::int32_t ProgressCount = 0;
};

extern HostState Host;

void ResetHostState();
