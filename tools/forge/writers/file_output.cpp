// Writing finished content to disk: whole files in one go, and the folders they live in.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "writers/byte_writer.h"

namespace forge::scenery {

// Opens in binary mode so that no byte is translated on the way out. An empty vector gives an
// empty file and counts as success.
bool WriteContentFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "forge: %s: cannot create file\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only at close, so a full disk can show up here first. The
    // close runs even after a short write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "forge: %s: write failed\n", path.c_str());
        return false;
    }
    return true;
}

bool MakeContentFolder(const std::string& path) {
    std::error_code error;
    // A folder that already exists sets no error, so repeated runs succeed.
    std::filesystem::create_directories(path, error);
    if (error) {
        std::fprintf(stderr, "forge: %s: cannot create folder (%s)\n", path.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

}  // namespace forge::scenery
