// The lock file beside a capture's output: flock on a file that holds the owner's process id.
// The system drops a flock when its owner ends, even by SIGKILL, so a stale file never blocks.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace platform {
namespace {

// The process id written in the lock file; empty while its owner has not written it yet.
std::string HolderOf(int fd) {
    char text[32] = {};
    const ssize_t got = pread(fd, text, sizeof text - 1, 0);
    std::string holder(text, got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    return holder;
}

// True when path still names the file open as fd: the owner before us removes the file as it
// lets go, and a lock on the removed file would keep nobody out.
bool StillNamed(int fd, const std::string& path) {
    struct stat open = {};
    struct stat named = {};
    return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

OutputLock::Outcome OutputLock::Take(const std::string& lockPath, std::string& holderOrReason) {
    Release();
    for (;;) {
        const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            holderOrReason = std::strerror(errno);
            return Outcome::Failed;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            holderOrReason = HolderOf(fd);
            // The owner writes its id just after it takes the lock: give it a moment.
            for (int i = 0; i < 20 && holderOrReason.empty(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                holderOrReason = HolderOf(fd);
            }
            close(fd);
            if (error == EWOULDBLOCK) return Outcome::Held;
            holderOrReason = std::strerror(error);
            return Outcome::Failed;
        }
        if (!StillNamed(fd, lockPath)) {
            close(fd);
            continue;
        }
        const std::string id = std::to_string(getpid()) + "\n";
        if (ftruncate(fd, 0) != 0 || pwrite(fd, id.data(), id.size(), 0) < 0) {
            holderOrReason = std::strerror(errno);
            unlink(lockPath.c_str());
            close(fd);
            return Outcome::Failed;
        }
        fd_ = fd;
        path_ = lockPath;
        return Outcome::Taken;
    }
}

void OutputLock::Release() {
    if (fd_ < 0) return;
    // Removed while still held, so that nobody takes a lock on a file that is going away.
    unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
    path_.clear();
}

OutputLock::~OutputLock() { Release(); }

}  // namespace platform
