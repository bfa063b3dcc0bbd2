// Texture loading: decode with DevIL, flip to bottom-up rows, build mipmaps with GLU, linear
// filtering, default (repeat) wrapping, which scrolling pictures rely on.
#include "assets/texture.h"

#include <GL/glu.h>

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "assets/image_buffer.h"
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

// Uploads tightly packed bottom-up rows. Rows of odd length would otherwise be read with the
// default 4-byte row alignment, past the end of the buffer.
void Upload(GLuint name, int width, int height, int bytesPerPixel, const std::uint8_t* bytes) {
    glBindTexture(GL_TEXTURE_2D, name);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, bytesPerPixel, width, height, SourceFormat(bytesPerPixel),
                      GL_UNSIGNED_BYTE, bytes);
    glPopClientAttrib();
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
    glGenTextures(1, &name);
    width = picture->width;
    height = picture->height;
    bytesPerPixel = picture->bytesPerPixel;
    FlipRows(picture->bytes.data(), static_cast<std::uint16_t>(width * bytesPerPixel),
             static_cast<std::uint16_t>(height));
    Upload(name, width, height, bytesPerPixel, picture->bytes.data());
    // The minification filter deliberately ignores the mipmap levels just built.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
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
    Upload(name, kSize, kSize, 3, checker.data());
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
