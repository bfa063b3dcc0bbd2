// The one window of the show: display-mode switch, borderless window with its GL context and
// the base GL state, the window procedure that keeps the input state (in Host,
// host/host_state.h), and the teardown that unloads the content and restores the desktop.
// Content is loaded by the caller once the window is open (LoadContentShowingProgress,
// host/loading_screen.h).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/host_state.h"
#include "platform/platform.h"

enum class WindowKind {
    Fullscreen,  // switches the display to the chosen mode (plain ./partyplace)
    Windowed,    // a window of the chosen size on the desktop; no mode switch
    Offscreen,   // a hidden window whose context renders into an off-screen target
};

struct WindowSettings {
    WindowKind kind = WindowKind::Fullscreen;
    int display = 0;  // the monitor it opens on (platform::ListMonitors' index)
    int samples = 0;  // --msaa: samples per pixel of a visible window's buffers (0: one)
};

inline constexpr int kEscapeKey = 27;

// The display's mode that the switch uses for the wanted one: same width and height, and the
// same depth and refresh rate wherever both the wanted mode and the display's give them (0 is
// "any" in the wanted mode, "not reported" in the display's). Of several, the highest depth, then
// the highest refresh rate. Nothing when the display has no such mode.
std::optional<platform::VideoMode> MatchDisplayMode(const std::vector<platform::VideoMode>& offered,
                                                    const platform::VideoMode& wanted);

// Opens the window (or an off-screen run's hidden one) with its GL context, sets the viewport and
// the base GL state; false after a failure that was reported to the user. Loads nothing.
bool OpenFullscreenWindow(const char* title, int width, int height, int bitsPerPixel,
                          int refreshRate, const WindowSettings& settings);
// Unloads the content (UnloadContent) while its context is current, then restores the display
// mode and the pointer and destroys the context and the window. Every mode that opened the window
// ends through here. Safe to call when nothing, or only part, was created.
void CloseFullscreenWindow();
void ResizeViewport(int width, int height);
// The GL state the show draws on: smooth shading, black clear, depth test.
void SetBaseGLState();
void MainWindowProc(const platform::Event& event);
// Alt+Enter and F11: a window goes full screen on its monitor at the monitor's own mode (no mode
// switch, so the picture and the music go on), drawn at the monitor's size with the band and its
// bars; full screen becomes a framed window of the display mode's size, centred on its monitor,
// and a mode switched for the show goes back to the desktop's. The pointer is hidden and pinned
// in full screen only.
void ToggleFullscreen();
void RecentrePointer(std::uint16_t x, std::uint16_t y);
