// Little-endian, packed field writer for the show's binary content files.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace forge::scenery {

class ByteWriter {
  public:
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void F32(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        U32(bits);
    }
    void Raw(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

// Writes the bytes to path, creating or replacing the file; false (after one line on stderr)
// when that fails.
bool WriteContentFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
// Creates the folder and its parents; false (after one line on stderr) when that fails.
bool MakeContentFolder(const std::string& path);

}  // namespace forge::scenery
