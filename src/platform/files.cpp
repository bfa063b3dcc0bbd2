// Program folder, working directory and read-only files on POSIX: /proc/self/exe, chdir/getcwd,
// and stat + open + read, a regular file read whole with as few read() calls as its size allows.
// Output folders and files are tried with mkdir and open before anything is written to them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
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

namespace {

// The words for a path that stat or open refused with this errno.
std::string OpenFailure(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:  // a folder on the way is a file
            return "missing";
        case ELOOP:
            return "a loop of symbolic links";
        default:
            return std::string("cannot be opened: ") + std::strerror(error);
    }
}

// What a path is, as a user names it.
const char* KindOf(mode_t mode) {
    if (S_ISREG(mode)) return "a file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "neither file nor folder";
}

std::string NotRegular(mode_t mode) {
    return std::string("not a regular file (") + KindOf(mode) + ")";
}

std::string TooLarge(std::uint64_t size, std::uint64_t maxBytes) {
    return "too large (" + std::to_string(size) + " bytes; at most " + std::to_string(maxBytes) +
           ")";
}

}  // namespace

File::~File() { Close(); }

bool File::Open(const char* path, std::uint64_t maxBytes) {
    Close();
    failure_.clear();
    // The type is asked before the open, so a device is never opened at all, and again of what
    // was opened, in case the path changed in between. O_NONBLOCK makes the open of a FIFO
    // without a writer return at once (a regular file's reads never wait, with or without it).
    // No lock: nothing ever writes the content, so a lock would protect nothing, and one that
    // refused a second reader let two shows at once (or anyone who can read data/) deny files.
    struct stat status {};
    if (stat(path, &status) != 0) {
        failure_ = OpenFailure(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        failure_ = NotRegular(status.st_mode);
        return false;
    }
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        failure_ = OpenFailure(errno);
        return false;
    }
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        failure_ = S_ISREG(status.st_mode) ? OpenFailure(errno) : NotRegular(status.st_mode);
        close(fd);
        return false;
    }
    if (static_cast<std::uint64_t>(status.st_size) > maxBytes) {
        failure_ = TooLarge(static_cast<std::uint64_t>(status.st_size), maxBytes);
        close(fd);
        return false;
    }
    fd_ = fd;
    maxBytes_ = maxBytes;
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
    failure_.clear();
    if (fd_ < 0) return false;
    // The size is only a hint (the file may change while it is read): one byte more than it
    // says, so that a file of the expected size takes one read() for its bytes and one more that
    // reports the end. One byte more than maxBytes_ is as far as a read goes: that byte is
    // enough to know the file has grown too large.
    const std::uint64_t limit = maxBytes_ < UINT64_MAX ? maxBytes_ + 1 : maxBytes_;
    struct stat status {};
    std::uint64_t capacity = 4096;
    if (fstat(fd_, &status) == 0 && status.st_size > 0) {
        capacity = static_cast<std::uint64_t>(status.st_size) + 1;
    }
    std::size_t done = 0;
    try {
        bytes.resize(static_cast<std::size_t>(std::min(capacity, limit)));
        for (;;) {
            if (done == bytes.size()) {
                if (done >= limit) {
                    const bool known = fstat(fd_, &status) == 0;
                    failure_ = TooLarge(std::max<std::uint64_t>(done, known ? status.st_size : 0),
                                        maxBytes_);
                    return false;
                }
                bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(done * 2, limit)));
            }
            const ssize_t got = read(fd_, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                if (got < 0) failure_ = std::string("cannot be read: ") + std::strerror(errno);
                bytes.resize(done);
                return got == 0;
            }
            done += static_cast<std::size_t>(got);
        }
    } catch (const std::bad_alloc&) {
        bytes.resize(std::min(done, bytes.size()));
        failure_ = "not enough memory to read it";
        return false;
    }
}

std::string FolderFault(const char* path) {
    struct stat status {};
    if (stat(path, &status) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR || error == ELOOP) return OpenFailure(error);
        return std::string("not accessible (") + std::strerror(error) + ")";
    }
    return S_ISDIR(status.st_mode) ? std::string() : std::string(KindOf(status.st_mode));
}

}  // namespace platform
