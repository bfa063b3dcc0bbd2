// An OpenGL 2D texture made from one picture file (JPEG or PNG) through DevIL. A picture whose
// sides are powers of two is uploaded as it is, as the one level the linear filters sample; any
// other is rescaled to powers of two with a chain of mipmaps by GLU. Under a mipmapped
// --filter (texture_filter.h) every picture gets the chain, and the filter samples it.
// Lifecycle: constructed empty (name 0), Load once with a current GL context, Bind every frame,
// Release (or destruction) deletes the GL name. Owns its GL name, so it is not copyable.
// Rows are uploaded bottom row first: texture coordinate t = 1 is the top edge of the picture.
// A picture that cannot be used gets a small magenta/black checker instead and one warning.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "assets/image_buffer.h"

class Texture {
  public:
    Texture() = default;
    ~Texture() { Release(); }
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;

    // path is relative to the working directory. Leaves the new texture bound.
    void Load(const char* path);
    // Uploads a picture decoded as DecodeTexturePicture gives it, as Load does after decoding.
    // Leaves the new texture bound.
    void Load(DecodedPicture picture);
    // Makes the fallback checker without touching the file system (for names a loader refuses
    // to open). Leaves the new texture bound.
    void LoadFallback();
    // Binds name (0 when empty); does not enable texturing.
    void Bind() const;
    void Release();

    GLuint name = 0;         // 0: no texture
    std::int32_t width = 0;  // of the picture (of the checker when it failed to load)
    std::int32_t height = 0;
    std::int32_t bytesPerPixel = 0;  // 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
};

// Size of the fallback checker.
constexpr int kFallbackTextureSize = 8;
