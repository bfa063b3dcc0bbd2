// Program folder, working directory and read-only files on POSIX: /proc/self/exe, chdir/getcwd,
// and open + read, a file read whole with as few read() calls as its size allows.
// Output folders and files are tried with mkdir and open before anything is written to them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace platform {

std::string ModulePath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink truncates silently; a full buffer may mean a longer path.
        if (static_cast<std::size_t>(length) < buffer.size())
            return {buffer.data(), static_cast<std::size_t>(length)};
        buffer.resize(buffer.size() * 2);
    }
}

bool SetWorkingDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string WorkingDirectory() {
    char path[PATH_MAX];  // no allocation for the paths that fit, all but the rarest
    if (getcwd(path, sizeof path) != nullptr) return path;
    if (errno != ERANGE) return {};
    std::vector<char> buffer(2 * PATH_MAX);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string PrepareOutputFolder(const std::string& path) {
    // mkdir -p: every missing folder on the way, from the top down.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string folder = path.substr(0, end);
        if (!folder.empty() && mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            return std::strerror(errno);
        }
        if (end == std::string::npos) break;
    }
    // A file of that name, or a folder the system will not write in, fails here.
    std::string probe = path + "/.partyplace_XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0) return std::strerror(errno);
    close(fd);
    unlink(probe.c_str());
    return {};
}

std::string ProbeOutputFile(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        close(fd);
        unlink(path.c_str());
        return {};
    }
    if (errno != EEXIST) return std::strerror(errno);
    fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    return {};
}

File::~File() { Close(); }

bool File::Open(const char* path) {
    Close();
    // No lock: nothing ever writes the content, so a lock would protect nothing, and one that
    // refused a second reader let two shows at once (or anyone who can read data/) deny files.
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    fd_ = fd;
    return true;
}

bool File::Close() {
    if (fd_ < 0) return false;
    const int result = close(fd_);
    fd_ = -1;
    return result == 0;
}

bool File::ReadToEnd(std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (fd_ < 0) return false;
    // The size is only a hint (the file may change while it is read): one byte more than it
    // says, so that a file of the expected size takes one read() for its bytes and one more that
    // reports the end.
    struct stat status {};
    std::size_t capacity = 4096;
    if (fstat(fd_, &status) == 0 && status.st_size > 0) {
        capacity = static_cast<std::size_t>(status.st_size) + 1;
    }
    bytes.resize(capacity);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t got = read(fd_, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            bytes.resize(done);
            return got == 0;
        }
        done += static_cast<std::size_t>(got);
    }
}

}  // namespace platform
