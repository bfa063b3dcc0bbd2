// Drawing bitmaps straight onto the window for the loading screen. A canvas the size of the
// window keeps everything drawn so far; each blit stretches into it and shows the whole canvas
// with glDrawPixels on the window's own framebuffer, then swaps. Every piece of GL state touched
// is saved first and restored after, so the show never sees the loading screen.
// Whole frames, not just the blit's rectangle: after a swap the back buffer's content is
// undefined (a copy, an exchange, or a third buffer of the driver or compositor), and the front
// buffer cannot be read back reliably under a compositor either, so only a frame drawn whole
// from our own memory is sure to show what was drawn before. Callers keep it cheap by blitting
// only when the picture changes.
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <cstdint>

#include "platform/platform.h"
#include "platform/stretch_bitmap.h"
#include "platform/window_internal.h"

namespace platform {

namespace {

Bitmap canvas;

// The window's framebuffer is 0; the show may have its own (off-screen rendering) bound.
class WindowFramebufferBinding {
  public:
    WindowFramebufferBinding() {
        if (SDL_GL_ExtensionSupported("GL_EXT_framebuffer_object")) {
            bind_ = reinterpret_cast<PFNGLBINDFRAMEBUFFEREXTPROC>(
                SDL_GL_GetProcAddress("glBindFramebufferEXT"));
        }
        if (bind_ == nullptr) return;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous_);
        if (previous_ != 0) bind_(GL_FRAMEBUFFER_EXT, 0);
    }
    ~WindowFramebufferBinding() {
        if (bind_ != nullptr && previous_ != 0) bind_(GL_FRAMEBUFFER_EXT, previous_);
    }

  private:
    PFNGLBINDFRAMEBUFFEREXTPROC bind_ = nullptr;
    GLint previous_ = 0;
};

// glDrawPixels would read from a bound pixel-unpack buffer instead of our memory.
class NoUnpackBufferBinding {
  public:
    NoUnpackBufferBinding() {
        if (SDL_GL_ExtensionSupported("GL_ARB_pixel_buffer_object")) {
            bind_ =
                reinterpret_cast<PFNGLBINDBUFFERARBPROC>(SDL_GL_GetProcAddress("glBindBufferARB"));
        }
        if (bind_ == nullptr) return;
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING_ARB, &previous_);
        if (previous_ != 0) bind_(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
    }
    ~NoUnpackBufferBinding() {
        if (bind_ != nullptr && previous_ != 0) bind_(GL_PIXEL_UNPACK_BUFFER_ARB, previous_);
    }

  private:
    PFNGLBINDBUFFERARBPROC bind_ = nullptr;
    GLint previous_ = 0;
};

// Every texture target off on every unit: glDrawPixels fragments are textured otherwise.
void DisableTexturing() {
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (GLint unit = 0; unit < units; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        for (GLenum target : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP}) {
            glDisable(target);
        }
    }
}

void PresentCanvas(SDL_Window* window) {
    // Popped in reverse: attribute stacks restore enables, texture units, raster position,
    // pixel-transfer and pixel-store state; the two bindings restore themselves.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    {
        WindowFramebufferBinding windowFramebuffer;
        NoUnpackBufferBinding noUnpackBuffer;

        for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_ALPHA_TEST, GL_BLEND,
                           GL_FOG, GL_LIGHTING, GL_COLOR_LOGIC_OP, GL_DITHER}) {
            glDisable(cap);
        }
        DisableTexturing();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDrawBuffer(GL_BACK);
        glPixelZoom(1.0f, 1.0f);
        glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
        for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE}) {
            glPixelTransferf(scale, 1.0f);
        }
        for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS}) {
            glPixelTransferf(bias, 0.0f);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
        glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
        // Window coordinates need no matrices: the canvas's bottom row goes to the window's.
        glWindowPos2i(0, 0);
        glDrawPixels(canvas.width, canvas.height, GL_BGR, GL_UNSIGNED_BYTE,
                     canvas.bgrBottomUp.data());
        SDL_GL_SwapWindow(window);
    }
    glPopClientAttrib();
    glPopAttrib();
}

bool HoldsAllPixels(const Bitmap& bitmap) {
    return bitmap.width >= 0 && bitmap.height >= 0 &&
           bitmap.bgrBottomUp.size() >=
               static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height) * 3;
}

}  // namespace

void StretchBitmap(const Bitmap& source, int srcX, int srcY, int srcWidth, int srcHeight,
                   Bitmap& target, int dstX, int dstY, int dstWidth, int dstHeight) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
    if (!HoldsAllPixels(source) || !HoldsAllPixels(target)) return;
    for (int dy = 0; dy < dstHeight; ++dy) {
        const int ty = dstY + dy;
        const int sy =
            srcY + static_cast<int>(static_cast<std::int64_t>(dy) * srcHeight / dstHeight);
        if (ty < 0 || ty >= target.height || sy < 0 || sy >= source.height) continue;
        // Both bitmaps store the bottom row first.
        const std::uint8_t* sourceRow =
            source.bgrBottomUp.data() +
            static_cast<std::size_t>(source.height - 1 - sy) * source.width * 3;
        std::uint8_t* targetRow =
            target.bgrBottomUp.data() +
            static_cast<std::size_t>(target.height - 1 - ty) * target.width * 3;
        for (int dx = 0; dx < dstWidth; ++dx) {
            const int tx = dstX + dx;
            const int sx =
                srcX + static_cast<int>(static_cast<std::int64_t>(dx) * srcWidth / dstWidth);
            if (tx < 0 || tx >= target.width || sx < 0 || sx >= source.width) continue;
            const std::uint8_t* from = sourceRow + sx * 3;
            std::uint8_t* to = targetRow + tx * 3;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

void StretchBlit(const Bitmap& source, int srcX, int srcY, int srcWidth, int srcHeight, int dstX,
                 int dstY, int dstWidth, int dstHeight) {
    SDL_Window* window = PlatformWindow();
    if (window == nullptr || SDL_GL_GetCurrentContext() == nullptr) return;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    if (width <= 0 || height <= 0) return;
    if (canvas.width != width || canvas.height != height) {
        canvas.width = width;
        canvas.height = height;
        canvas.bgrBottomUp.assign(static_cast<std::size_t>(width) * height * 3, 0);
    }
    StretchBitmap(source, srcX, srcY, srcWidth, srcHeight, canvas, dstX, dstY, dstWidth, dstHeight);
    PresentCanvas(window);
}

void EndBlitting() {
    canvas = Bitmap{};
    // The show draws only its band, so what the loading screen left in the bars would stay there
    // for the whole show: both buffers go black before the first frame.
    SDL_Window* window = PlatformWindow();
    if (window == nullptr || SDL_GL_GetCurrentContext() == nullptr) return;
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    {
        WindowFramebufferBinding windowFramebuffer;
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glDrawBuffer(GL_BACK);
        for (int i = 0; i < 2; ++i) {
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(window);
        }
    }
    glPopAttrib();
}

}  // namespace platform
