// Raw pixel buffers: in-place row flip and red/blue swap, and decoding a picture file (JPEG with
// libjpeg, the rest with DevIL) into a buffer of our own. The mode dialog and the loading screen
// turn pictures into bottom-up BGR bitmaps with LoadBitmap; Texture::Load decodes with the
// picture's own pixel layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

// Reverses the order of rows rows of stride bytes in place; an odd middle row stays put.
void FlipRows(std::uint8_t* bytes, std::uint16_t stride, std::uint16_t rows);
// Exchanges byte 0 and byte 2 of each of pixelCount 3-byte pixels (RGB <-> BGR) in place.
void SwapRedBlue(std::uint8_t* bytes, std::uint32_t pixelCount);

enum class PixelLayout {
    Rgb,  // always 3 bytes per pixel: red, green, blue
    Own,  // the picture's own channels: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA (8 bits each)
};

// A decoded picture, top row first, width * height * bytesPerPixel bytes without row padding.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    std::vector<std::uint8_t> bytes;
};

// Why a picture claiming this size is refused before it is decoded (more than 8192 pixels a
// side), or nothing.
std::string PictureSizeFault(std::uint32_t width, std::uint32_t height);
// The reason a picture file of size bytes is refused when its coded data cannot hold the picture
// its header claims (a small file would otherwise have the whole picture allocated before
// anything is found wrong): "JPEG file of 200 bytes cannot hold the 8192x8192 picture it claims".
std::string PictureFileTooSmall(const char* format, std::size_t size, std::uint32_t width,
                                std::uint32_t height);

// The largest picture file read; a larger one is refused as damaged. The largest picture taken
// (8192 pixels a side, 4 bytes a pixel) has 256 MiB of pixels, and PNG and JPEG files of real
// pictures are smaller than their pixels, so twice that leaves room for any encoder's overhead.
// The forge's largest picture file has 280 KB.
constexpr std::uint64_t kMostPictureFileBytes = 512ull << 20;

// Decodes a JPEG or PNG file (any format DevIL reads). Pictures that are paletted, 16-bit or in
// BGR order are converted to 8-bit channels of the layout asked for. Nothing on failure, with a
// short reason in *failure when given ("missing", "not a regular file (a folder)", "zero-sized
// picture", ...): a path that is not a regular file of at most kMostPictureFileBytes is refused
// before any decoder sees it.
std::optional<DecodedPicture> DecodePicture(const char* path, PixelLayout layout = PixelLayout::Rgb,
                                            std::string* failure = nullptr);

// Decodes a picture the way Texture::Load takes it: the picture's own channels, and refused
// (with a reason) when a row would hold more than 65535 bytes or it has more than 65535 rows.
std::optional<DecodedPicture> DecodeTexturePicture(const char* path,
                                                   std::string* failure = nullptr);

// The whole file when it holds a JPEG picture, whatever its name; nothing for any other file,
// missing ones and those DecodePicture refuses unread included.
std::optional<std::vector<std::uint8_t>> ReadJpegFile(const char* path);

// DecodeTexturePicture for a JPEG file already read into memory.
std::optional<DecodedPicture> DecodeTextureJpeg(const std::vector<std::uint8_t>& jpeg,
                                                std::string* failure = nullptr);

// Decodes a picture into a bottom-up BGR bitmap for drawing straight onto the window. A missing
// or undecodable file gives an empty bitmap; a picture of another size than expected keeps its
// own size. Both cases are named in one "picture" warning; callers draw what they get.
platform::Bitmap LoadBitmap(const char* path, int expectedWidth, int expectedHeight);
