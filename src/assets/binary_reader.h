// Sequential little-endian reader of one binary content file (scene files, camera files).
// Lifecycle: Open, any sequence of typed reads from the start of the file, Close (or destruction).
// Open reads the whole file into memory at once (a scene of a megabyte would otherwise cost a
// system call per value), up to a size the caller chooses for the kind of file, and refuses
// anything that is not a regular file; any number of readers may read the same path at once. It
// offers no
// positioning. A read that runs past the end of the file (or happens with no file open) yields
// the bytes that were there followed by zero bytes, and the reader remembers it: RanShort()
// lets a loader stop cleanly on a truncated file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

class BinaryReader {
  public:
    BinaryReader() = default;
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    // Closes any open file first; false when the file is missing, not a regular file, larger than
    // maxBytes or cannot be read, with the reason in Failure(). A successful open clears
    // RanShort().
    bool Open(const char* path, std::uint64_t maxBytes);
    // Why the last Open failed, in the words of a content warning (platform::File::Failure).
    const std::string& Failure() const { return file_.Failure(); }
    // Releases the file and the memory holding its bytes; false when nothing was open.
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
    platform::File file_;              // open from Open to Close
    std::vector<std::uint8_t> bytes_;  // the whole file, read at Open
    std::size_t position_ = 0;         // of the next read in bytes_
    bool ranShort_ = true;             // nothing open yet: every read would come up short
};
