// Shared by the fuzz targets: each process keeps a private temporary folder, writes every input
// into a file there (the loaders read files), and silences content warnings, which hostile
// inputs produce by the thousand. The working directory is changed only around a load, so
// relative corpus paths given to libFuzzer keep working.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "assets/warning.h"

inline const std::string& FuzzFolder() {
    // Never destroyed, so the clean-up at exit can still read it.
    static const std::string* folder = [] {
        // Memory-backed when possible: rewriting a file on some disk file systems costs
        // milliseconds, which would slow the fuzzer a hundredfold.
        const bool shm = access("/dev/shm", W_OK) == 0;
        char pattern[64];
        std::snprintf(pattern, sizeof pattern, "%s/partyplace-fuzz-XXXXXX",
                      shm ? "/dev/shm" : "/tmp");
        if (mkdtemp(pattern) == nullptr) {
            std::perror("fuzz folder");
            std::abort();
        }
        SetWarningSink([](const Warning&) {});
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FuzzFolder(), ignored);
        });
        return new std::string(pattern);
    }();
    return *folder;
}

inline std::string InFuzzFolder(const char* name) { return FuzzFolder() + "/" + name; }

// One write() straight from libFuzzer's bytes: no stdio buffer to allocate (and, under
// AddressSanitizer, to fill and later quarantine) for every input.
inline void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = write(fd, data + done, size - done);
        if (wrote <= 0) std::abort();
        done += static_cast<std::size_t>(wrote);
    }
    if (close(fd) != 0) std::abort();
}

// Makes the fuzz folder the working directory for the life of the object.
class InFuzzWorkingDirectory {
  public:
    InFuzzWorkingDirectory() {
        if (getcwd(previous_, sizeof previous_) == nullptr || chdir(FuzzFolder().c_str()) != 0) {
            std::abort();
        }
    }
    ~InFuzzWorkingDirectory() {
        if (chdir(previous_) != 0) std::abort();
    }

  private:
    char previous_[4096];
};
