// Opening and closing the show's window, and turning its events into the input state.
#include "host/fullscreen_window.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <tuple>

#include "assets/image_buffer.h"
#include "demo/content.h"
#include "demo/demo_state.h"

namespace {

bool pointerManaged = false;  // only a fullscreen window hides and pins the pointer

void ManagePointer(bool managed) {
    pointerManaged = managed;
    platform::ShowPointer(!managed);
}

bool FailAfterTeardown(const char* text) {
    CloseFullscreenWindow();
    platform::ShowErrorBox(text);
    return false;
}

// A wanted value of 0 takes any; an offered value of 0 was not reported and rules nothing out.
bool Fits(int offered, int wanted) { return offered == 0 || wanted == 0 || offered == wanted; }

// The forge's desktop icon, where each install layout puts it beside the program (whose folder
// is the working folder): icons/ in the build folder and the release archive, share/icons/ of
// the prefix in the system layout. Without one the window keeps the desktop's own icon.
void SetForgedIcon() {
    for (const char* path : {"icons/hicolor/64x64/apps/partyplace.png",
                             "../../share/icons/hicolor/64x64/apps/partyplace.png"}) {
        const std::optional<DecodedPicture> icon = DecodePicture(path, PixelLayout::Own);
        if (icon && icon->bytesPerPixel == 4) {
            platform::SetWindowIcon(icon->bytes, icon->width, icon->height);
            return;
        }
    }
}

void ClearBothBuffers() {
    for (int i = 0; i < 2; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        platform::SwapGLBuffers();
    }
}

}  // namespace

std::optional<platform::VideoMode> MatchDisplayMode(const std::vector<platform::VideoMode>& offered,
                                                    const platform::VideoMode& wanted) {
    std::optional<platform::VideoMode> best;
    for (const platform::VideoMode& mode : offered) {
        if (mode.width != wanted.width || mode.height != wanted.height) continue;
        if (!Fits(mode.bitsPerPixel, wanted.bitsPerPixel)) continue;
        if (!Fits(mode.refreshRate, wanted.refreshRate)) continue;
        if (!best || std::tie(mode.bitsPerPixel, mode.refreshRate) >
                         std::tie(best->bitsPerPixel, best->refreshRate)) {
            best = mode;
        }
    }
    return best;
}

bool OpenFullscreenWindow(const char* title, int width, int height, int bitsPerPixel,
                          int refreshRate, const WindowSettings& settings) {
    if (!platform::InitVideo()) {
        platform::ShowErrorBox("Falied To Register Window Class");
        return false;
    }
    pointerManaged = settings.kind == WindowKind::Fullscreen;
    const platform::WindowFrame frame = settings.kind == WindowKind::Windowed
                                            ? platform::WindowFrame::Resizable
                                            : platform::WindowFrame::None;
    // An off-screen run draws into its own target, which takes the samples instead.
    const int samples = settings.kind == WindowKind::Offscreen ? 0 : settings.samples;
    if (!platform::CreateGLWindow(title, width, height, frame, settings.display, samples)) {
        return FailAfterTeardown("Window Creation Error.");
    }
    if (settings.kind == WindowKind::Fullscreen) {
        // Exactly the chosen mode of the chosen monitor, never a neighbour the display would
        // offer in its place, nor another monitor's.
        const std::optional<platform::VideoMode> mode =
            MatchDisplayMode(platform::ListDisplayModes(settings.display),
                             {width, height, bitsPerPixel, refreshRate});
        if (!mode || !platform::SwitchDisplayMode(*mode)) {
            // The mode was not changed: take the window away, then tell the user on the desktop.
            platform::DestroyGLWindow();
            platform::ShowErrorBox("Unable To Run In Fullscreen!");
            platform::ShowErrorBox("Program Will Now Quit");
            return false;
        }
    }
    if (pointerManaged) platform::ShowPointer(false);
    platform::DisableScreenSaver();
    if (!platform::CreateGLContext())
        return FailAfterTeardown("Can`t Create A GL Rendering Context");
    if (!platform::MakeGLContextCurrent()) {
        return FailAfterTeardown("Can`t Activate The GL Rendering Context");
    }
    // An off-screen run draws into its own target, so only a window needs the double buffer.
    if (settings.kind != WindowKind::Offscreen && !platform::HasRequestedPixelFormat()) {
        return FailAfterTeardown("Can`t Find A Suitable PixelFormat");
    }
    if (settings.kind != WindowKind::Offscreen) {
        SetForgedIcon();
        platform::ShowGLWindow();
        // The show draws on what it got, which is not the mode's size where the display did
        // not switch to it (XWayland, a compositor that emulates modes).
        platform::GetDrawableSize(width, height);
        ResizeSurface(width, height);
    }
    ResizeViewport(width, height);
    SetBaseGLState();
    return true;
}

void CloseFullscreenWindow() {
    // The reverse of opening: the content loaded into the context goes first, while the context
    // is current; a GL call after DestroyGLContext would reach no context at all.
    if (platform::HasGLContext()) UnloadContent();
    platform::RestoreDisplayMode();
    platform::ShowPointer(true);
    platform::DestroyGLContext();
    platform::DestroyGLWindow();
    platform::QuitVideo();
}

void ResizeViewport(int width, int height) {
    if (!platform::HasGLContext()) return;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A minimised window reports a zero height; its projection is never used.
    const double aspect = height != 0 ? static_cast<double>(width) / height : 1.0;
    gluPerspective(45.0, aspect, 0.01f, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ClearBothBuffers();
}

void SetBaseGLState() {
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void MainWindowProc(const platform::Event& event) {
    switch (event.kind) {
        case platform::EventKind::Minimised:
            Host.WindowActive = 0;
            break;
        case platform::EventKind::Restored:
            Host.WindowActive = 1;
            break;
        case platform::EventKind::CloseRequest:
            Host.QuitPosted = true;
            break;
        case platform::EventKind::KeyDown:
        case platform::EventKind::KeyUp:
            if (event.key >= 0 && event.key < 256) {
                Host.KeyStates[event.key] = event.kind == platform::EventKind::KeyDown ? 1 : 0;
            }
            if (event.kind == platform::EventKind::KeyDown && event.key == kEscapeKey) {
                Host.EscapePressed = true;
            }
            break;
        case platform::EventKind::Resized:
            ResizeSurface(event.width, event.height);
            ResizeViewport(event.width, event.height);
            break;
        case platform::EventKind::PointerMoved:
            RecentrePointer(static_cast<std::uint16_t>(event.x),
                            static_cast<std::uint16_t>(event.y));
            break;
        case platform::EventKind::FullscreenToggle:
            ToggleFullscreen();
            break;
    }
}

void ToggleFullscreen() {
    if (!platform::HasGLWindow()) return;
    if (platform::IsFullscreen()) {
        platform::ShowAsWindow(Demo.DisplayMode.width, Demo.DisplayMode.height);
        ManagePointer(false);
    } else if (platform::CoverMonitor()) {
        ManagePointer(true);
    }
    // The new size comes as a Resized event, which lays the show out for it.
}

void RecentrePointer(std::uint16_t x, std::uint16_t y) {
    if (!pointerManaged) return;
    // The rest position is half of a fixed 800x600 reference, whatever the display mode.
    if (x != 400) platform::WarpPointer(400, 300);
    if (y != 300) platform::WarpPointer(400, 300);
}
