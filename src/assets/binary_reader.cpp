// Typed little-endian reads over an exclusively held file. Values are assembled byte by byte,
// so the result does not depend on the host's byte order.
#include "assets/binary_reader.h"

#include <cstring>

bool BinaryReader::Open(const char* path) {
    Close();
    const bool opened = file_.Open(path);
    ranShort_ = !opened;
    return opened;
}

bool BinaryReader::Close() { return file_.Close(); }

bool BinaryReader::ReadBytes(void* destination, std::uint32_t count) {
    const std::size_t got = file_.Read(destination, count);
    if (got == count) return true;
    std::memset(static_cast<unsigned char*>(destination) + got, 0, count - got);
    ranShort_ = true;
    return false;
}

std::uint64_t BinaryReader::CountRemainingBytes() {
    std::uint8_t scratch[4096];
    std::uint64_t total = 0;
    for (;;) {
        const std::size_t got = file_.Read(scratch, sizeof scratch);
        total += got;
        if (got < sizeof scratch) return total;
    }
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
