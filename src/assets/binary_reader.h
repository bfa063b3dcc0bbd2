// Sequential little-endian reader of one binary content file (scene files, camera files).
// Lifecycle: Open, any sequence of typed reads from the start of the file, Close (or destruction).
// It keeps no buffer and offers no positioning. A read that runs past the end of the file (or
// happens with no file open) yields the bytes that were there followed by zero bytes, and the
// reader remembers it: RanShort() lets a loader stop cleanly on a truncated file.
#pragma once

#include <cstdint>

#include "platform/platform.h"

class BinaryReader {
  public:
    BinaryReader() = default;
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    // Closes any held file first; false when the file is missing or held by another reader.
    // A successful open clears RanShort().
    bool Open(const char* path);
    // False when nothing was open.
    bool Close();

    // True when all count bytes were read; the bytes missing at the end of the file are zeroed.
    bool ReadBytes(void* destination, std::uint32_t count);
    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    float ReadF32();  // the four bytes are the IEEE 754 bit pattern

    // Reads the rest of the file and returns how many bytes it held (0 with nothing open), for
    // checks that a file holds nothing after its last record. RanShort() is left as it was.
    std::uint64_t CountRemainingBytes();

    // True once any read since the last successful Open got fewer bytes than it asked for.
    bool RanShort() const { return ranShort_; }

  private:
    platform::File file_;
    bool ranShort_ = true;  // nothing open yet: every read would come up short
};
