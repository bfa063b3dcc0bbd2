// Pixel-buffer helpers and picture decoding into owned buffers. JPEG files are decoded by libjpeg
// from memory (jpeg_decode.h), everything else by DevIL, which hands PNG rows top row first;
// nothing here reads more than the width * height * bytes-per-pixel it reports. PNG files cut
// inside a chunk, or claiming an absurd size, are refused before DevIL sees them: its reader can
// wait forever for the missing bytes, and it allocates the whole picture before it reads any of
// it.
#include "assets/image_buffer.h"

#include <IL/il.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "assets/devil.h"
#include "assets/jpeg_decode.h"
#include "assets/warning.h"

void FlipRows(std::uint8_t* bytes, std::uint16_t stride, std::uint16_t rows) {
    std::vector<std::uint8_t> temporary(stride);
    for (unsigned i = 0; i < rows / 2u; ++i) {
        std::uint8_t* upper = bytes + static_cast<std::size_t>(i) * stride;
        std::uint8_t* lower = bytes + static_cast<std::size_t>(rows - 1u - i) * stride;
        std::memcpy(temporary.data(), upper, stride);
        std::memcpy(upper, lower, stride);
        std::memcpy(lower, temporary.data(), stride);
    }
}

void SwapRedBlue(std::uint8_t* bytes, std::uint32_t pixelCount) {
    for (std::uint32_t i = 0; i < pixelCount; ++i) std::swap(bytes[i * 3u], bytes[i * 3u + 2u]);
}

namespace {

// The 8-bit DevIL format a picture should be delivered in, or 0 to keep what it has.
ILenum WantedFormat(PixelLayout layout) {
    const ILint format = ilGetInteger(IL_IMAGE_FORMAT);
    const ILint type = ilGetInteger(IL_IMAGE_TYPE);
    if (layout == PixelLayout::Rgb) {
        return (format == IL_RGB && type == IL_UNSIGNED_BYTE) ? 0 : IL_RGB;
    }
    const bool plain = format == IL_LUMINANCE || format == IL_LUMINANCE_ALPHA || format == IL_RGB ||
                       format == IL_RGBA;
    if (plain && type == IL_UNSIGNED_BYTE) return 0;
    if (format == IL_COLOUR_INDEX) {
        const ILint palette = ilGetInteger(IL_PALETTE_TYPE);
        return (palette == IL_PAL_RGBA32 || palette == IL_PAL_BGRA32) ? IL_RGBA : IL_RGB;
    }
    switch (ilGetInteger(IL_IMAGE_CHANNELS)) {
        case 1:
            return IL_LUMINANCE;
        case 2:
            return IL_LUMINANCE_ALPHA;
        case 3:
            return IL_RGB;
        default:
            return IL_RGBA;
    }
}

std::uint32_t BigEndian(const std::uint8_t* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// The longest side a picture may claim: twice the tallest picture of the show. A damaged header
// claiming more would have the decoder allocate gigabytes before it found anything wrong.
constexpr std::uint32_t kLongestSide = 8192;

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr const char* kPngCut = "PNG file ends inside a chunk or before its end chunk (cut short?)";

// Deflate codes at most 258 bytes in two bits, so compressed data holds at most 1032 times its
// own size.
constexpr std::uint64_t kMostDeflateRatio = 1032;

// The filtered rows a PNG picture of this header compresses (a byte of filter type in front of
// each row), without interlacing, which only adds bytes; 0 for a colour type that is no PNG's.
std::uint64_t PngRowBytes(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
                          std::uint8_t colourType) {
    int channels = 0;
    switch (colourType) {
        case 0:  // grey
        case 3:  // palette indexes
            channels = 1;
            break;
        case 4:  // grey and alpha
            channels = 2;
            break;
        case 2:  // RGB
            channels = 3;
            break;
        case 6:  // RGBA
            channels = 4;
            break;
        default:
            return 0;
    }
    const std::uint64_t rowBits = std::uint64_t{width} * channels * bitDepth;
    return std::uint64_t{height} * (1 + (rowBits + 7) / 8);
}

// Why a PNG file must not reach DevIL, or nothing: chunks that do not all lie whole inside it up
// to IEND (DevIL's PNG reader ignores short reads, so libpng goes on reading stale bytes and,
// with a file cut inside its first chunks, never returns), a size beyond kLongestSide, or a size
// that its compressed data cannot hold (DevIL allocates the whole picture before it reads it).
// bytes: the whole file.
std::string PngFault(const std::vector<std::uint8_t>& bytes) {
    const std::size_t size = bytes.size();
    if (size < sizeof kPngSignature ||
        std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0) {
        return {};  // not a PNG: DevIL's own checks apply
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t rowBytes = 0;
    std::uint64_t compressed = 0;  // in IDAT chunks
    for (std::size_t at = sizeof kPngSignature;;) {
        // A big-endian length, then the chunk type; then the data and the CRC.
        if (size - at < 8) return kPngCut;
        const std::uint8_t* head = bytes.data() + at;
        const std::uint32_t length = BigEndian(head, 4);
        if (length > 0x7FFFFFFFu) return kPngCut;
        at += 8;
        if (std::memcmp(head + 4, "IHDR", 4) == 0 && length >= 8) {
            if (size - at < 8) return kPngCut;  // width, then height
            width = BigEndian(head + 8, 4);
            height = BigEndian(head + 12, 4);
            const std::string fault = PictureSizeFault(width, height);
            if (!fault.empty()) return fault;
            // Then the bit depth and the colour type.
            if (length >= 10 && size - at >= 10) {
                rowBytes = PngRowBytes(width, height, head[16], head[17]);
            }
        }
        if (std::memcmp(head + 4, "IDAT", 4) == 0) compressed += length;
        const std::size_t rest = static_cast<std::size_t>(length) + 4;
        if (size - at < rest) return kPngCut;
        at += rest;
        if (std::memcmp(head + 4, "IEND", 4) == 0) {
            if (compressed * kMostDeflateRatio < rowBytes) {
                return PictureFileTooSmall("PNG", size, width, height);
            }
            return {};
        }
    }
}

// The whole file, read as every content file is; nothing, with the reason in failure, when it is
// not a regular file of at most kMostPictureFileBytes that can be read whole.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const char* path, std::string& failure) {
    std::vector<std::uint8_t> bytes;
    platform::File file;
    if (!file.Open(path, kMostPictureFileBytes) || !file.ReadToEnd(bytes)) {
        failure = file.Failure();
        return std::nullopt;
    }
    return bytes;
}

// bytes: the whole file at path, which DevIL opens once more by its name.
std::optional<DecodedPicture> DecodeBoundImage(const char* path,
                                               const std::vector<std::uint8_t>& bytes,
                                               PixelLayout layout, std::string& failure) {
    const std::string fault = PngFault(bytes);
    if (!fault.empty()) {
        failure = fault;
        return std::nullopt;
    }
    if (!ilLoadImage(path)) {
        failure = TakeDevILError();
        return std::nullopt;
    }
    const ILenum wanted = WantedFormat(layout);
    if (wanted != 0 && !ilConvertImage(wanted, IL_UNSIGNED_BYTE)) {
        failure = TakeDevILError();
        return std::nullopt;
    }
    DecodedPicture picture;
    picture.width = ilGetInteger(IL_IMAGE_WIDTH);
    picture.height = ilGetInteger(IL_IMAGE_HEIGHT);
    picture.bytesPerPixel = ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL);
    if (picture.width <= 0 || picture.height <= 0) {
        failure = "zero-sized picture";
        return std::nullopt;
    }
    if (picture.bytesPerPixel < 1 || picture.bytesPerPixel > 4) {
        failure = "unsupported pixel size of " + std::to_string(picture.bytesPerPixel) + " bytes";
        return std::nullopt;
    }
    const std::size_t size = static_cast<std::size_t>(picture.width) * picture.height *
                             static_cast<std::size_t>(picture.bytesPerPixel);
    const ILubyte* data = ilGetData();
    const ILint held = ilGetInteger(IL_IMAGE_SIZE_OF_DATA);
    if (data == nullptr || held < 0 || static_cast<std::size_t>(held) < size) {
        failure = "decoder returned no pixel data";
        return std::nullopt;
    }
    try {
        picture.bytes.assign(data, data + size);
    } catch (const std::bad_alloc&) {
        failure = "not enough memory to decode it";
        return std::nullopt;
    }
    return picture;
}

}  // namespace

std::string PictureSizeFault(std::uint32_t width, std::uint32_t height) {
    if (width <= kLongestSide && height <= kLongestSide) return {};
    return "picture claims " + std::to_string(width) + "x" + std::to_string(height) +
           ", more than " + std::to_string(kLongestSide) + " pixels a side";
}

std::string PictureFileTooSmall(const char* format, std::size_t size, std::uint32_t width,
                                std::uint32_t height) {
    return std::string(format) + " file of " + std::to_string(size) + " bytes cannot hold the " +
           std::to_string(width) + "x" + std::to_string(height) + " picture it claims";
}

std::optional<std::vector<std::uint8_t>> ReadJpegFile(const char* path) {
    std::string failure;
    std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path, failure);
    if (!bytes || !StartsLikeJpeg(bytes->data(), bytes->size())) return std::nullopt;
    return bytes;
}

std::optional<DecodedPicture> DecodePicture(const char* path, PixelLayout layout,
                                            std::string* failure) {
    // Read once: a JPEG is decoded from these bytes, anything else is checked in them before
    // DevIL reads the file.
    std::string unread;
    const std::optional<std::vector<std::uint8_t>> file = ReadWholeFile(path, unread);
    if (!file) {
        if (failure != nullptr) *failure = unread;
        return std::nullopt;
    }
    const std::vector<std::uint8_t>& bytes = *file;
    if (StartsLikeJpeg(bytes.data(), bytes.size())) {
        std::string reason;
        std::optional<DecodedPicture> picture =
            DecodeJpeg(bytes.data(), bytes.size(), layout, reason);
        if (!picture && failure != nullptr) *failure = reason;
        return picture;
    }
    StartDevIL();
    TakeDevILError();  // forget errors left by earlier calls
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    std::string reason;
    std::optional<DecodedPicture> picture = DecodeBoundImage(path, bytes, layout, reason);
    ilBindImage(0);
    ilDeleteImages(1, &image);
    if (!picture && failure != nullptr) *failure = reason;
    return picture;
}

namespace {

// Refuses, with a reason, a picture whose rows the texture upload could not count in 16 bits.
std::optional<DecodedPicture> WithinTextureLimits(std::optional<DecodedPicture> picture,
                                                  std::string* failure) {
    if (picture && (picture->width * picture->bytesPerPixel > 0xFFFF || picture->height > 0xFFFF)) {
        if (failure != nullptr) {
            *failure = "picture too large (" + std::to_string(picture->width) + "x" +
                       std::to_string(picture->height) + ")";
        }
        picture.reset();
    }
    return picture;
}

}  // namespace

std::optional<DecodedPicture> DecodeTexturePicture(const char* path, std::string* failure) {
    return WithinTextureLimits(DecodePicture(path, PixelLayout::Own, failure), failure);
}

std::optional<DecodedPicture> DecodeTextureJpeg(const std::vector<std::uint8_t>& jpeg,
                                                std::string* failure) {
    std::string reason;
    std::optional<DecodedPicture> picture =
        DecodeJpeg(jpeg.data(), jpeg.size(), PixelLayout::Own, reason);
    if (!picture && failure != nullptr) *failure = reason;
    return WithinTextureLimits(std::move(picture), failure);
}

platform::Bitmap LoadBitmap(const char* path, int expectedWidth, int expectedHeight) {
    platform::Bitmap bitmap;
    std::string failure;
    std::optional<DecodedPicture> picture = DecodePicture(path, PixelLayout::Rgb, &failure);
    if (!picture) {
        Warn("picture", path, failure);
        return bitmap;
    }
    const int stride = picture->width * 3;
    if (stride > 0xFFFF || picture->height > 0xFFFF) {
        Warn("picture", path, "picture too large");
        return bitmap;
    }
    if (picture->width != expectedWidth || picture->height != expectedHeight) {
        Warn("picture", path,
             "picture is " + std::to_string(picture->width) + "x" +
                 std::to_string(picture->height) + ", expected " + std::to_string(expectedWidth) +
                 "x" + std::to_string(expectedHeight));
    }
    FlipRows(picture->bytes.data(), static_cast<std::uint16_t>(stride),
             static_cast<std::uint16_t>(picture->height));
    SwapRedBlue(picture->bytes.data(), static_cast<std::uint32_t>(picture->width) *
                                           static_cast<std::uint32_t>(picture->height));
    bitmap.width = picture->width;
    bitmap.height = picture->height;
    bitmap.bgrBottomUp = std::move(picture->bytes);
    return bitmap;
}
