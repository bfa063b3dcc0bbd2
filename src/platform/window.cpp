// The SDL2 side of the fullscreen GL window: video start-up, display modes, the window with its
// GL 1.x compatibility context, buffer swaps, the pointer, the screen saver, and the off-screen
// render target used for stills and captures.
#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_opengl_glext.h>

#include <algorithm>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/window_internal.h"

namespace platform {
namespace {

// The one window and the one context are shared by the functions below. CreateGLWindow and
// CreateGLContext store over these pointers without looking at them, so an earlier window or
// context has to be destroyed first. The context goes before the window, because DestroyGLContext
// still passes the window to SDL.
SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;
// Set while InitVideo's start of the video subsystem is outstanding. SDL counts starts and stops,
// so this flag keeps the two in balance however often InitVideo and QuitVideo are called.
bool videoStarted = false;
constexpr const char* kWindowClass = "partyplace";

// The depth comes from the pixel format's bit count, not its storage size: SDL_PIXELFORMAT_RGB888
// takes 32 bits in memory but gives 24 here. ListDisplayModes and SwitchDisplayMode both convert
// through this function, so a mode taken from the list compares equal later.
VideoMode FromSdl(const SDL_DisplayMode& mode) {
    return VideoMode{mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)),
                     mode.refresh_rate};
}

}  // namespace

// Lends the handle; the window stays owned here, and the pointer is dead after DestroyGLWindow.
// Null while there is no window.
SDL_Window* PlatformWindow() { return window; }

// Once video is up, further calls return true at once, whatever allowOffscreen says. The hints and
// environment variables are set before SDL_InitSubSystem because the driver reads them as it
// starts.
bool InitVideo(bool allowOffscreen) {
    if (videoStarted) return true;
    // A window that loses the focus must stay fullscreen and keep drawing.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The window's class (X11) and application id (Wayland), which the desktop entry names as
    // StartupWMClass: docks and task switchers find the entry, and its icon, by it. Whatever the
    // program file is called.
    // SDL reads them from the environment; one the user set wins.
    setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
    // An empty variable counts as unset, so DISPLAY="" is treated like no DISPLAY at all.
    const auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return !value || !*value;
    };
    // Either variable is enough to try for a real display: with DISPLAY missing and
    // WAYLAND_DISPLAY=wayland-0, noDisplay is false.
    const bool noDisplay = unset("DISPLAY") && unset("WAYLAND_DISPLAY");
    if (noDisplay && !allowOffscreen) return false;
    // A driver the user named in SDL_VIDEODRIVER wins over this hint, since SDL_SetHint gives way
    // to the environment.
    if (noDisplay) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // The variables may name a display server that does not answer. A run that may go without a
    // window then gets a second try with the off-screen driver; other runs report failure.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!allowOffscreen) return false;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    }
    // Without a display SDL settles for a driver that shows nothing; only off-screen runs want it.
    const std::string driver = SDL_GetCurrentVideoDriver();
    // videoStarted is still false here, so QuitVideo would do nothing: the subsystem has to be
    // stopped on the spot. The driver's name was copied into a string, which stays valid past
    // that.
    if (!allowOffscreen && (driver == "offscreen" || driver == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    videoStarted = true;
    return true;
}

// The window and context pointers are left as they are, so DestroyGLContext and DestroyGLWindow
// come before this.
void QuitVideo() {
    if (!videoStarted) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted = false;
}

// Empty before InitVideo, and also when SDL reports an error, since a negative count skips the
// loop.
std::vector<Monitor> ListMonitors() {
    std::vector<Monitor> monitors;
    if (!videoStarted) return monitors;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        Monitor monitor;
        monitor.index = i;
        const char* name = SDL_GetDisplayName(i);
        monitor.name = name ? name : "";
        SDL_Rect bounds{};
        // A monitor whose bounds can't be read is still listed, so a place in the vector stays
        // equal to SDL's display index.
        if (SDL_GetDisplayBounds(i, &bounds) == 0) {
            monitor.x = bounds.x;
            monitor.y = bounds.y;
            monitor.width = bounds.w;
            monitor.height = bounds.h;
        }
        monitors.push_back(monitor);
    }
    return monitors;
}

// Modes that SDL fails to describe are left out, so a place in this list need not be SDL's mode
// index. That is why SwitchDisplayMode looks a mode up by its values. An invalid display gives an
// empty list.
std::vector<VideoMode> ListDisplayModes(int display) {
    std::vector<VideoMode> modes;
    if (!videoStarted) return modes;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) == 0) modes.push_back(FromSdl(mode));
    }
    return modes;
}

std::optional<VideoMode> DesktopDisplayMode(int display) {
    SDL_DisplayMode mode{};
    if (!videoStarted || SDL_GetDesktopDisplayMode(display, &mode) != 0) return std::nullopt;
    return FromSdl(mode);
}

// The answer holds for the moment of the call; the window may be moved to another monitor later.
std::optional<int> WindowMonitor() {
    if (!window) return std::nullopt;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0) return std::nullopt;
    return display;
}

// Empty while video is not started. SwitchDisplayMode relies on SDL's exact lower-case name to
// recognise Wayland.
std::string VideoDriverName() {
    const char* name = videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    return name ? name : "";
}

// The attributes describe the next window to be created, so they are set before SDL_CreateWindow.
// True means that a window exists, not that it got the format asked for: HasRequestedPixelFormat
// and WindowSamples tell that once a context is current.
bool CreateGLWindow(const char* title, int width, int height, WindowFrame frame, int display,
                    int samples) {
    // Attributes outlive the window they were set for; without the reset, a multisample request
    // from an earlier call would carry over into this one.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    // Colour and depth sizes are minimums, so a driver may answer with 8 bits per colour and 24
    // bits of depth.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    // Every window starts hidden; ShowGLWindow maps the visible ones. Where the output has more
    // pixels than the window's size in points (a scaled Wayland output), the window asks for
    // all of them, and the show draws at the drawable's size.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= frame == WindowFrame::Resizable ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS;
    // Centred on its monitor; a fullscreen window takes the monitor it lies on.
    const int position = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    // 0 and 1 both mean a plain window; 4 asks for one multisample buffer with 4 samples per
    // pixel.
    if (samples > 1) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window = SDL_CreateWindow(title, position, position, width, height, flags);
        if (window) return true;
        // No such pixel format: the caller refuses the window once it sees WindowSamples.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        // Both values go back to 0 before the second try, or it would ask for the same refused
        // format again.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    }
    window = SDL_CreateWindow(title, position, position, width, height, flags);
    return window != nullptr;
}

// SDL reads these values from the current context, so one must be current. A window that fell back
// to the plain format reports 0 buffers and gives 0, even if 4 samples were asked for.
int WindowSamples() {
    int buffers = 0;
    int samples = 0;
    if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers) != 0 || buffers == 0) return 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    return samples;
}

// Without a window the result is 0 x 0. With one, it counts pixels, not points: a 1280 x 720
// window on an output scaled by 2 can give 2560 x 1440.
void GetDrawableSize(int& width, int& height) {
    width = 0;
    height = 0;
    if (window) SDL_GL_GetDrawableSize(window, &width, &height);
}

// Takes the first listed mode that equals the wanted one in size, depth and refresh rate; there is
// no nearest match. 1920 x 1080 at 60 Hz fails if the monitor lists that size at 59 Hz only. On
// false the caller still has its window, though it may already have been moved.
bool SwitchDisplayMode(const VideoMode& mode) {
    if (!window) return false;
    // The monitor the window lies on: SDL switches that one, whatever the mode names.
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0) return false;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode listed{};
        if (SDL_GetDisplayMode(display, i, &listed) != 0) continue;
        const VideoMode offered = FromSdl(listed);
        if (offered.width != mode.width || offered.height != mode.height ||
            offered.bitsPerPixel != mode.bitsPerPixel || offered.refreshRate != mode.refreshRate) {
            continue;
        }
        // On Wayland the window covers the monitor at its desktop mode instead, so true does not
        // mean that the monitor now runs at the size in mode.
        if (VideoDriverName() == "wayland") return CoverMonitor();
        if (SDL_SetWindowDisplayMode(window, &listed) != 0) return false;
        // SDL settles for the closest mode of the monitor the window lies on when that monitor
        // lacks the one set: that is not the mode chosen. (The switch itself happens as the
        // window is shown.)
        SDL_DisplayMode used{};
        // Size alone is compared: another refresh rate at the same size is accepted, while 800 x
        // 600 in place of 1024 x 768 is refused.
        if (SDL_GetWindowDisplayMode(window, &used) != 0 || used.w != listed.w ||
            used.h != listed.h) {
            return false;
        }
        // At the monitor's corner, which a window manager would do and a desktop without one
        // does not: the window, centred as it opened, may be larger than the monitor was.
        SDL_Rect bounds{};
        // Failing to read the bounds is not fatal: the window stays where it is and the switch
        // goes ahead.
        if (SDL_GetDisplayBounds(display, &bounds) == 0) {
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
        }
        return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
    }
    return false;
}

// Keeps the monitor's current mode and stretches the window over it, so no display mode has to be
// set beforehand.
bool CoverMonitor() {
    return window && SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

// SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this is true after
// CoverMonitor as well as after a real mode switch.
bool IsFullscreen() { return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

void ShowAsWindow(int width, int height) {
    if (!window) return;
    // Read before leaving fullscreen, which may move the window. An error (-1) becomes 0, the
    // first display.
    const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    // Fullscreen ends first, because SDL does not change the border or the resizable state of a
    // fullscreen window. The size is set before the position, so that centring works from the new
    // size.
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowResizable(window, SDL_TRUE);
    SDL_SetWindowSize(window, width, height);
    const int position = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    SDL_SetWindowPosition(window, position, position);
}

// Leaving fullscreen makes SDL put the desktop's mode back. It needs the window, so it comes
// before DestroyGLWindow.
void RestoreDisplayMode() {
    if (window) SDL_SetWindowFullscreen(window, 0);
}

// SDL also makes the new context current on the calling thread, so the format queries work right
// after this.
bool CreateGLContext() {
    if (!window) return false;
    context = SDL_GL_CreateContext(window);
    return context != nullptr;
}

bool MakeGLContextCurrent() {
    return window && context && SDL_GL_MakeCurrent(window, context) == 0;
}

// Needs a current context. A query that fails leaves its 0 behind and so counts as a missing
// format; 24 bits of depth pass as well as 16.
bool HasRequestedPixelFormat() {
    int doubleBuffered = 0;
    int depthBits = 0;
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffered);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits);
    return doubleBuffered == 1 && depthBits >= 16;
}

void ShowGLWindow() {
    if (!window) return;
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

void SwapGLBuffers() {
    if (window) SDL_GL_SwapWindow(window);
}

// The context is released before it is deleted. OffscreenTarget's destructor does nothing once the
// pointer is null, so targets that should free their GL objects themselves must go before this
// call.
void DestroyGLContext() {
    if (!context) return;
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    context = nullptr;
}

void DestroyGLWindow() {
    if (!window) return;
    SDL_DestroyWindow(window);
    window = nullptr;
}

bool HasGLWindow() { return window != nullptr; }
bool HasGLContext() { return context != nullptr; }

// Expects tightly packed RGBA rows: 32 x 32 needs at least 4096 bytes, and extra bytes are
// ignored. The factors are widened before multiplying so that a large size can't overflow int and
// slip past the check.
void SetWindowIcon(const std::vector<std::uint8_t>& rgba, int width, int height) {
    if (!window || width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return;
    }
    // The surface only borrows the pixels; SDL copies them into the window's icon.
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height,
                                           32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// The cursor's visibility belongs to SDL's video state, not to one window, so it can be set before
// a window exists.
void ShowPointer(bool visible) {
    if (videoStarted) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// Coordinates are relative to the window and in its own units, which on a scaled output are not
// the drawable's pixels.
void WarpPointer(int x, int y) {
    if (window) SDL_WarpMouseInWindow(window, x, y);
}

void DisableScreenSaver() {
    if (videoStarted) SDL_DisableScreenSaver();
}

// ---- off-screen target ----------------------------------------------------------------------

namespace {

// Entry points of the framebuffer extension, which a GL 1.x library need not export by name and
// which are therefore fetched at run time.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSEXTPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSEXTPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSEXTPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFEREXTPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEEXTPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC checkFramebufferStatus = nullptr;

    // The extension is looked up in the current context, so one must be current on the first call.
    bool Load() {
        if (genFramebuffers) return true;
        if (!SDL_GL_ExtensionSupported("GL_EXT_framebuffer_object")) return false;
        genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSEXTPROC>(
            SDL_GL_GetProcAddress("glGenFramebuffersEXT"));
        deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSEXTPROC>(
            SDL_GL_GetProcAddress("glDeleteFramebuffersEXT"));
        bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFEREXTPROC>(
            SDL_GL_GetProcAddress("glBindFramebufferEXT"));
        genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSEXTPROC>(
            SDL_GL_GetProcAddress("glGenRenderbuffersEXT"));
        deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSEXTPROC>(
            SDL_GL_GetProcAddress("glDeleteRenderbuffersEXT"));
        bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFEREXTPROC>(
            SDL_GL_GetProcAddress("glBindRenderbufferEXT"));
        renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEEXTPROC>(
            SDL_GL_GetProcAddress("glRenderbufferStorageEXT"));
        framebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC>(
            SDL_GL_GetProcAddress("glFramebufferRenderbufferEXT"));
        checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC>(
            SDL_GL_GetProcAddress("glCheckFramebufferStatusEXT"));
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers &&
               deleteRenderbuffers && bindRenderbuffer && renderbufferStorage &&
               framebufferRenderbuffer && checkFramebufferStatus;
    }
};

FramebufferCalls fbo;

// Multisampled renderbuffers and the blit that resolves them.
struct MultisampleCalls {
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC renderbufferStorageMultisample = nullptr;
    PFNGLBLITFRAMEBUFFEREXTPROC blitFramebuffer = nullptr;

    // blitFramebuffer doubles as the mark that loading succeeded. The framebuffer calls come
    // first, since multisampled storage is of use only on a framebuffer object.
    bool Load() {
        if (blitFramebuffer) return true;
        if (!fbo.Load() || !SDL_GL_ExtensionSupported("GL_EXT_framebuffer_multisample") ||
            !SDL_GL_ExtensionSupported("GL_EXT_framebuffer_blit")) {
            return false;
        }
        renderbufferStorageMultisample =
            reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC>(
                SDL_GL_GetProcAddress("glRenderbufferStorageMultisampleEXT"));
        blitFramebuffer = reinterpret_cast<PFNGLBLITFRAMEBUFFEREXTPROC>(
            SDL_GL_GetProcAddress("glBlitFramebufferEXT"));
        // Clearing the mark keeps half a pair from passing as loaded on the next call.
        if (!renderbufferStorageMultisample) blitFramebuffer = nullptr;
        return blitFramebuffer != nullptr;
    }
};

MultisampleCalls multisample;

// Buffer objects (GL 1.5, or GL_ARB_vertex_buffer_object) used as pixel pack buffers.
struct PixelBufferCalls {
    PFNGLGENBUFFERSARBPROC genBuffers = nullptr;
    PFNGLDELETEBUFFERSARBPROC deleteBuffers = nullptr;
    PFNGLBINDBUFFERARBPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAARBPROC bufferData = nullptr;
    PFNGLMAPBUFFERARBPROC mapBuffer = nullptr;
    PFNGLUNMAPBUFFERARBPROC unmapBuffer = nullptr;

    bool Load() {
        if (genBuffers) return true;
        // The pixel buffer extension adds only new binding targets; the functions themselves come
        // from the vertex buffer extension, so both are required.
        if (!SDL_GL_ExtensionSupported("GL_ARB_pixel_buffer_object") ||
            !SDL_GL_ExtensionSupported("GL_ARB_vertex_buffer_object")) {
            return false;
        }
        genBuffers =
            reinterpret_cast<PFNGLGENBUFFERSARBPROC>(SDL_GL_GetProcAddress("glGenBuffersARB"));
        deleteBuffers = reinterpret_cast<PFNGLDELETEBUFFERSARBPROC>(
            SDL_GL_GetProcAddress("glDeleteBuffersARB"));
        bindBuffer =
            reinterpret_cast<PFNGLBINDBUFFERARBPROC>(SDL_GL_GetProcAddress("glBindBufferARB"));
        bufferData =
            reinterpret_cast<PFNGLBUFFERDATAARBPROC>(SDL_GL_GetProcAddress("glBufferDataARB"));
        mapBuffer =
            reinterpret_cast<PFNGLMAPBUFFERARBPROC>(SDL_GL_GetProcAddress("glMapBufferARB"));
        unmapBuffer =
            reinterpret_cast<PFNGLUNMAPBUFFERARBPROC>(SDL_GL_GetProcAddress("glUnmapBufferARB"));
        const bool complete =
            genBuffers && deleteBuffers && bindBuffer && bufferData && mapBuffer && unmapBuffer;
        // genBuffers is the mark tested at the top, so an incomplete set must not leave it filled.
        if (!complete) genBuffers = nullptr;
        return complete;
    }
};

PixelBufferCalls pbo;

// GL's rows run bottom to top; ours top to bottom.
void CopyRowsFlipped(const std::uint8_t* bottomUp, std::size_t rowBytes, int height,
                     std::vector<std::uint8_t>& topDown) {
    // Resizing to an unchanged size keeps the memory, so a caller that passes the same vector for
    // each frame avoids new allocations.
    topDown.resize(rowBytes * static_cast<std::size_t>(height));
    // With height 3, source rows 0, 1 and 2 land in rows 2, 1 and 0.
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* from = bottomUp + rowBytes * static_cast<std::size_t>(row);
        std::copy(from, from + rowBytes,
                  topDown.begin() + static_cast<std::ptrdiff_t>(
                                        rowBytes * static_cast<std::size_t>(height - 1 - row)));
    }
}

}  // namespace

// 0 stands for no multisampling, whether the context, the extensions or a limit above 1 is
// lacking. Needs the context to be current.
int MaxOffscreenSamples() {
    if (!context || !multisample.Load()) return 0;
    GLint samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES_EXT, &samples);
    return samples > 1 ? samples : 0;
}

namespace {

// A renderbuffer of the format attached to the bound framebuffer; multisampled when samples > 1.
unsigned AttachRenderbuffer(GLenum format, GLenum attachment, int width, int height, int samples) {
    // Attaches to whatever framebuffer the caller has bound, and hands over the name, which the
    // caller must delete.
    unsigned name = 0;
    fbo.genRenderbuffers(1, &name);
    fbo.bindRenderbuffer(GL_RENDERBUFFER_EXT, name);
    if (samples > 1) {
        multisample.renderbufferStorageMultisample(GL_RENDERBUFFER_EXT, samples, format, width,
                                                   height);
    } else {
        fbo.renderbufferStorage(GL_RENDERBUFFER_EXT, format, width, height);
    }
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER_EXT, attachment, GL_RENDERBUFFER_EXT, name);
    // Unbinding does not detach it: the framebuffer keeps its own reference.
    fbo.bindRenderbuffer(GL_RENDERBUFFER_EXT, 0);
    return name;
}

}  // namespace

// With samples > 1 there are two framebuffers: a multisampled one to draw into and a plain one
// that Resolve copies into for reading. On success the drawing framebuffer is left bound, so
// rendering goes there at once.
bool OffscreenTarget::Create(int width, int height, bool pixelBuffers, int samples) {
    if (!context || !fbo.Load()) return false;
    // Too many samples are refused, not lowered: 16 fails where the limit is 8.
    if (samples > 1 && samples > MaxOffscreenSamples()) return false;
    width_ = width;
    height_ = height;
    if (samples > 1) {
        fbo.genFramebuffers(1, &resolveFramebuffer_);
        fbo.bindFramebuffer(GL_FRAMEBUFFER_EXT, resolveFramebuffer_);
        // Plain storage (0 samples), because glReadPixels can't read a multisampled framebuffer.
        // No depth is attached, as only colour is copied here.
        resolveColour_ = AttachRenderbuffer(GL_RGB8, GL_COLOR_ATTACHMENT0_EXT, width, height, 0);
        if (fbo.checkFramebufferStatus(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT)
            return false;
    }
    fbo.genFramebuffers(1, &framebuffer_);
    fbo.bindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffer_);
    // RGB without alpha, so that GL_DST_ALPHA reads as 1 exactly as on the window.
    colour_ = AttachRenderbuffer(GL_RGB8, GL_COLOR_ATTACHMENT0_EXT, width, height, samples);
    // Depth takes the same sample count as colour; with differing counts the framebuffer would be
    // incomplete.
    depth_ =
        AttachRenderbuffer(GL_DEPTH_COMPONENT16, GL_DEPTH_ATTACHMENT_EXT, width, height, samples);
    // Lacking buffer support is no failure: Create goes on without them, and StartRead can read
    // straight into memory.
    if (pixelBuffers && pbo.Load()) {
        // Three bytes per pixel with no row padding, matching the pack alignment of 1 used for
        // reads: 1920 x 1080 takes 6,220,800 bytes. The cast comes first so that the product is
        // computed in the wide type.
        const auto bytes = static_cast<GLsizeiptrARB>(width) * height * 3;
        pbo.genBuffers(kReadsInFlight, pixelBuffers_);
        for (const unsigned buffer : pixelBuffers_) {
            pbo.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, buffer);
            pbo.bufferData(GL_PIXEL_PACK_BUFFER_ARB, bytes, nullptr, GL_STREAM_READ_ARB);
        }
        // A pack buffer left bound would make ReadPixels' memory address count as an offset into
        // that buffer.
        pbo.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
    }
    return fbo.checkFramebufferStatus(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}

// A target without samples returns at once and binds nothing. Otherwise the copy uses equal
// rectangles, as a multisample resolve requires.
void OffscreenTarget::Resolve() const {
    if (!resolveFramebuffer_) return;
    fbo.bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, framebuffer_);
    fbo.bindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, resolveFramebuffer_);
    multisample.blitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                                GL_NEAREST);
    // Drawing goes on into the samples; reads take the resolved picture.
    fbo.bindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, framebuffer_);
    fbo.bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, resolveFramebuffer_);
}

// Waits for the picture and returns it in one call. Without samples, Resolve binds nothing, so
// this target must still be the bound framebuffer.
void OffscreenTarget::ReadPixels(std::vector<std::uint8_t>& rgbTopDown) const {
    Resolve();
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
    std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height_));
    // GL pads rows to 4 bytes by default: at width 5, a row of 15 bytes would take 16 and the read
    // would run past the end of bottomUp.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    CopyRowsFlipped(bottomUp.data(), rowBytes, height_, rgbTopDown);
}

// Reads wait in a ring, with pending_ of them starting at oldest_. In a ring of 3, oldest_ 2 and
// pending_ 1 give slot 0. With the ring full the call does nothing and the frame is not read, so
// callers must take pictures out with FinishRead in time.
void OffscreenTarget::StartRead() {
    if (pending_ >= kReadsInFlight) return;
    const int slot = (oldest_ + pending_) % kReadsInFlight;
    ++pending_;
    Resolve();
    // Without pixel buffers the picture is read right away and parked in its slot, so FinishRead
    // hands it out in the same order as a queued one.
    if (!UsesPixelBuffers()) {
        ReadPixels(readSlots_[slot]);
        return;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    pbo.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, pixelBuffers_[slot]);
    // With a pack buffer bound the last argument is an offset into it, and the call only queues
    // the copy.
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    pbo.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
}

// Pictures come back in the order they were started. False means that no read was pending or that
// the buffer could not be mapped; in the second case the slot is already released, so later reads
// carry on, and rgbTopDown is left untouched.
bool OffscreenTarget::FinishRead(std::vector<std::uint8_t>& rgbTopDown) {
    if (pending_ == 0) return false;
    const int slot = oldest_;
    oldest_ = (oldest_ + 1) % kReadsInFlight;
    --pending_;
    if (!UsesPixelBuffers()) {
        // The swap also gives the slot the caller's old vector, whose memory the next read into
        // that slot can reuse.
        rgbTopDown.swap(readSlots_[slot]);
        return true;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
    pbo.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, pixelBuffers_[slot]);
    // Waits for this read only; the next one may still be in the driver's hands.
    const void* mapped = pbo.mapBuffer(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB);
    const bool readable = mapped != nullptr;
    if (readable) {
        CopyRowsFlipped(static_cast<const std::uint8_t*>(mapped), rowBytes, height_, rgbTopDown);
        // The buffer has to be unmapped before a later StartRead can have GL write into it again.
        pbo.unmapBuffer(GL_PIXEL_PACK_BUFFER_ARB);
    }
    pbo.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
    return readable;
}

// The GL objects die with their context, so there is nothing to delete once it is gone; until then
// it must be current here. Binding 0 first sends drawing back to the window.
OffscreenTarget::~OffscreenTarget() {
    if ((!framebuffer_ && !resolveFramebuffer_) || !context) return;
    if (UsesPixelBuffers()) pbo.deleteBuffers(kReadsInFlight, pixelBuffers_);
    fbo.bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    // GL ignores the name 0, so a target whose Create stopped after the resolve framebuffer can
    // pass through the same calls.
    fbo.deleteRenderbuffers(1, &depth_);
    fbo.deleteRenderbuffers(1, &colour_);
    fbo.deleteFramebuffers(1, &framebuffer_);
    if (resolveFramebuffer_) {
        fbo.deleteRenderbuffers(1, &resolveColour_);
        fbo.deleteFramebuffers(1, &resolveFramebuffer_);
    }
}

}  // namespace platform
