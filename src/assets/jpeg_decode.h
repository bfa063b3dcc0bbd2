// JPEG decoding with libjpeg straight from memory. DevIL's JPEG reader cannot be trusted with
// damaged files: when a segment claims bytes past the end of the file, its source refills nothing
// and the decoder spins forever. Here the data ends where the bytes end (libjpeg's memory source
// supplies an end marker there), every decoder warning about the data fails the picture, and
// errors return instead of ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "assets/image_buffer.h"

// True when the bytes begin with a JPEG start-of-image marker.
bool StartsLikeJpeg(const std::uint8_t* bytes, std::size_t size);

// Decodes a whole JPEG file held in memory, top row first, in the layout asked for (Own: grey
// pictures keep one byte per pixel, colour ones three). Nothing, with a short reason in failure,
// for a file that is damaged anywhere, even after its last row, whose size PictureSizeFault
// refuses, or that is too small to hold the picture it claims.
std::optional<DecodedPicture> DecodeJpeg(const std::uint8_t* bytes, std::size_t size,
                                         PixelLayout layout, std::string& failure);
