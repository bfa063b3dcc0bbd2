// Typed little-endian reads from the bytes of a file, read whole at Open.
// Values are assembled byte by byte, so the result does not depend on the host's byte order.
#include "assets/binary_reader.h"

#include <cstring>

bool BinaryReader::Open(const char* path, std::uint64_t maxBytes) {
    Close();
    ranShort_ = true;
    if (!file_.Open(path, maxBytes)) return false;
    // A file that could not be read whole (a read error, a file that grew past maxBytes while it
    // was read, or one that did not fit in memory) is refused with the reason, as one that
    // could not be opened.
    if (!file_.ReadToEnd(bytes_)) {
        Close();
        return false;
    }
    ranShort_ = false;
    return true;
}

bool BinaryReader::Close() {
    std::vector<std::uint8_t>().swap(bytes_);  // gives the memory back, not just the size
    position_ = 0;
    return file_.Close();
}

bool BinaryReader::ReadBytes(void* destination, std::uint32_t count) {
    auto* out = static_cast<std::uint8_t*>(destination);
    const std::size_t left = bytes_.size() - position_;
    if (count <= left) {  // the common case first: one comparison per value read
        if (count > 0) std::memcpy(out, bytes_.data() + position_, count);
        position_ += count;
        return true;
    }
    if (left > 0) std::memcpy(out, bytes_.data() + position_, left);
    std::memset(out + left, 0, count - left);
    position_ = bytes_.size();
    ranShort_ = true;
    return false;
}

std::uint64_t BinaryReader::CountRemainingBytes() {
    const std::size_t remaining = bytes_.size() - position_;
    position_ = bytes_.size();
    return remaining;
}

std::uint8_t BinaryReader::ReadU8() {
    std::uint8_t byte = 0;
    ReadBytes(&byte, 1);
    return byte;
}

std::uint16_t BinaryReader::ReadU16() {
    std::uint8_t b[2];
    ReadBytes(b, sizeof b);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t BinaryReader::ReadU32() {
    std::uint8_t b[4];
    ReadBytes(b, sizeof b);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

float BinaryReader::ReadF32() {
    const std::uint32_t bits = ReadU32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
