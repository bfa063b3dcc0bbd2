// Texture loading: decode with DevIL, flip to bottom-up rows, upload, the run's filter (linear by
// default, texture_filter.h), default (repeat) wrapping, which scrolling pictures rely on. The
// decoded pixels live only until the upload has copied them.
#include "assets/texture.h"

#include <GL/glu.h>

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "assets/image_buffer.h"
#include "assets/texture_filter.h"
#include "assets/warning.h"

namespace {

// Source format for 1 to 4 bytes per pixel; each picture keeps its own channels.
GLenum SourceFormat(int bytesPerPixel) {
    switch (bytesPerPixel) {
        case 1:
            return GL_LUMINANCE;
        case 2:
            return GL_LUMINANCE_ALPHA;
        case 4:
            return GL_RGBA;
        default:
            return GL_RGB;
    }
}

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Whether gluBuild2DMipmaps would make the picture itself its level 0: it rescales a side that is
// not a power of two (to the nearest one) and a picture larger than GL takes, nothing else.
bool KeepsItsSize(int width, int height) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return IsPowerOfTwo(width) && IsPowerOfTwo(height) && width <= largest && height <= largest;
}

// Uploads tightly packed bottom-up rows. Rows of odd length would otherwise be read with the
// default 4-byte row alignment, past the end of the buffer. Only level 0 is uploaded where the
// picture keeps its size: the GL_LINEAR minification filter never samples any other level (and
// with a filter that uses no mipmaps, level 0 alone makes the texture complete), so a mipmap
// chain would only cost a third more memory and the time to build it. Other pictures go through
// gluBuild2DMipmaps as they always have, so that they are rescaled exactly as before. A mipmapped
// filter samples the whole chain, so then every picture gets one (level 0 is the same either way).
void Upload(GLuint name, int width, int height, int bytesPerPixel, const std::uint8_t* bytes,
            bool mipmaps) {
    glBindTexture(GL_TEXTURE_2D, name);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!mipmaps && KeepsItsSize(width, height)) {
        glTexImage2D(GL_TEXTURE_2D, 0, bytesPerPixel, width, height, 0, SourceFormat(bytesPerPixel),
                     GL_UNSIGNED_BYTE, bytes);
    } else {
        gluBuild2DMipmaps(GL_TEXTURE_2D, bytesPerPixel, width, height, SourceFormat(bytesPerPixel),
                          GL_UNSIGNED_BYTE, bytes);
    }
    glPopClientAttrib();
}

// Anisotropic filtering at the most the driver offers, capped where the cost stops buying
// sharpness on the show's floors (16 samples).
void SetAnisotropy() {
    GLfloat largest = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    largest < 16.0f ? largest : 16.0f);
}

// The minification filter of the run (texture_filter.h) for the texture just uploaded.
void SetFilter(TextureFilter filter) {
    const bool mipmapped = filter != TextureFilter::Bilinear;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (filter == TextureFilter::Anisotropic) SetAnisotropy();
}

}  // namespace

Texture::Texture(Texture&& other) noexcept
    : name(std::exchange(other.name, 0)),
      width(other.width),
      height(other.height),
      bytesPerPixel(other.bytesPerPixel) {}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        Release();
        name = std::exchange(other.name, 0);
        width = other.width;
        height = other.height;
        bytesPerPixel = other.bytesPerPixel;
    }
    return *this;
}

void Texture::Load(const char* path) {
    Release();
    std::string failure;
    std::optional<DecodedPicture> picture = DecodeTexturePicture(path, &failure);
    if (!picture) {
        Warn("texture", path, failure);
        LoadFallback();
        return;
    }
    Load(std::move(*picture));
}

void Texture::Load(DecodedPicture picture) {
    Release();
    glGenTextures(1, &name);
    width = picture.width;
    height = picture.height;
    bytesPerPixel = picture.bytesPerPixel;
    FlipRows(picture.bytes.data(), static_cast<std::uint16_t>(width * bytesPerPixel),
             static_cast<std::uint16_t>(height));
    const TextureFilter filter = ActiveTextureFilter();
    Upload(name, width, height, bytesPerPixel, picture.bytes.data(),
           filter != TextureFilter::Bilinear);
    SetFilter(filter);
}

void Texture::LoadFallback() {
    Release();
    glGenTextures(1, &name);
    constexpr int kSize = kFallbackTextureSize;
    std::array<std::uint8_t, kSize * kSize * 3> checker{};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if ((x + y) % 2 != 0) continue;
            std::uint8_t* pixel = &checker[(y * kSize + x) * 3];
            pixel[0] = 255;
            pixel[2] = 255;
        }
    }
    width = height = kSize;
    bytesPerPixel = 3;
    Upload(name, kSize, kSize, 3, checker.data(), false);
    // Nearest filtering keeps the checker sharp, so a missing picture is easy to spot.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void Texture::Bind() const { glBindTexture(GL_TEXTURE_2D, name); }

void Texture::Release() {
    if (name == 0) return;
    glDeleteTextures(1, &name);
    name = 0;
}
