// Helper programs: the encoder that --capture streams frames into through a pipe, the muxer run
// after it, and the parts of a capture run side by side (--jobs). Their output comes back through
// pipes, read whenever the show waits for them or writes to them, so that neither side can block
// the other on a full pipe.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/platform.h"
#include "platform/quit_signals_internal.h"

extern char** environ;

namespace platform {
namespace {

// A wait status as a shell reports it: the exit status, or 128 + the number of the signal that
// ended the program. A part run that our Ctrl-C reached before it took the signal for itself
// ends by the signal, and still gives the status of one stopped by it (130 for SIGINT).
int ExitStatus(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

// Reads what is waiting in a non-blocking pipe onto text; closes it (fd -1) at its end.
void ReadAvailable(int& fd, std::string& text) {
    char buffer[4096];
    while (fd >= 0) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            close(fd);
            fd = -1;
        } else if (errno == EAGAIN) {
            return;
        }
    }
}

void CloseIfOpen(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

bool MakeNonBlocking(int fd) { return fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0; }

}  // namespace

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

bool ChildInput::Start(const std::vector<std::string>& argv, bool statusChannel) {
    if (pid_ > 0 || argv.empty()) return false;
    // A reader that goes away must give us a failed write, not kill the show.
    signal(SIGPIPE, SIG_IGN);
    // [0] read end, [1] write end; ours are made non-blocking, the child's are its 0, 1, 2 and 3.
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    int status[2] = {-1, -1};
    const auto closeAll = [&] {
        for (int* ends : {input, output, status})
            for (int i = 0; i < 2; ++i) CloseIfOpen(ends[i]);
    };
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0 ||
        (statusChannel && pipe2(status, O_CLOEXEC) != 0)) {
        closeAll();
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);
    if (statusChannel) posix_spawn_file_actions_adddup2(&actions, status[1], 3);
    // Nothing else of ours: a pipe end held by a grandchild would keep its reader waiting.
    posix_spawn_file_actions_addclosefrom_np(&actions, statusChannel ? 4 : 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<char*> args;
    std::vector<std::string> store(argv);
    for (std::string& arg : store) args.push_back(arg.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, store[0].c_str(), &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    for (int* end : {&input[0], &output[1], &status[1]}) CloseIfOpen(*end);
    if (failed != 0 || !MakeNonBlocking(input[1]) || !MakeNonBlocking(output[0]) ||
        (statusChannel && !MakeNonBlocking(status[0]))) {
        closeAll();
        if (failed == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return false;
    }
    pid_ = pid;
    input_ = input[1];
    outputPipe_ = output[0];
    statusPipe_ = status[0];
    output_.clear();
    statusLine_.clear();
    statusPartial_.clear();
    RememberChild(pid);
    return true;
}

// Reads what the program wrote; with waitForMore, on until the pipes end or stay quiet for 100 ms.
void ChildInput::ReadPipes(bool waitForMore) {
    for (;;) {
        ReadAvailable(outputPipe_, output_);
        if (output_.size() > kKeptOutputBytes) {
            // The end is what tells why a program failed; keep it from a line's start.
            std::size_t from = output_.size() - kKeptOutputBytes;
            const std::size_t line = output_.find('\n', from);
            if (line != std::string::npos) from = line + 1;
            output_.erase(0, from);
        }
        ReadAvailable(statusPipe_, statusPartial_);
        for (std::size_t end; (end = statusPartial_.find('\n')) != std::string::npos;) {
            statusLine_ = statusPartial_.substr(0, end);
            statusPartial_.erase(0, end + 1);
        }
        if (!waitForMore || (outputPipe_ < 0 && statusPipe_ < 0)) return;
        pollfd pipes[] = {{outputPipe_, POLLIN, 0}, {statusPipe_, POLLIN, 0}};
        // Bounded: a program that ended may have left a child of its own holding a pipe.
        if (poll(pipes, 2, 100) == 0) return;
    }
}

bool ChildInput::Write(const void* bytes, std::size_t count) {
    const char* next = static_cast<const char*>(bytes);
    while (input_ >= 0 && count > 0) {
        // Its messages are read while it cannot take more input: it may be waiting for us to
        // read them before it reads on.
        pollfd ends[] = {{input_, POLLOUT, 0}, {outputPipe_, POLLIN, 0}, {statusPipe_, POLLIN, 0}};
        if (poll(ends, 3, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (ends[1].revents != 0 || ends[2].revents != 0) ReadPipes(false);
        if (ends[0].revents == 0) continue;
        const ssize_t written = write(input_, next, count);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        next += written;
        count -= static_cast<std::size_t>(written);
    }
    return input_ >= 0;
}

int ChildInput::Finish() {
    CloseIfOpen(input_);
    if (pid_ <= 0) return -1;
    int status = 0;
    for (;;) {
        pid_t done;
        while ((done = waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (done != 0) break;
        if (outputPipe_ < 0 && statusPipe_ < 0) {
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        ReadPipes(true);
    }
    ReadPipes(false);  // what it wrote before it ended
    CloseIfOpen(outputPipe_);
    CloseIfOpen(statusPipe_);
    ForgetChild(pid_);
    pid_ = -1;
    return ExitStatus(status);
}

bool ChildInput::Ended(int& status) {
    if (pid_ <= 0) return true;
    ReadPipes(false);
    int raw = 0;
    pid_t done;
    while ((done = waitpid(pid_, &raw, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done == 0) return false;
    ReadPipes(false);
    ForgetChild(pid_);
    pid_ = -1;
    CloseIfOpen(input_);
    CloseIfOpen(outputPipe_);
    CloseIfOpen(statusPipe_);
    status = done > 0 ? ExitStatus(raw) : -1;
    return true;
}

void ChildInput::Interrupt() {
    if (pid_ > 0) kill(pid_, SIGINT);
}

ChildInput::~ChildInput() { Finish(); }

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
    ChildInput program;
    if (!program.Start(argv)) return -1;
    const int status = program.Finish();  // its input closes at once: it reads none
    if (output) *output = program.Output();
    return status;
}

int ProcessId() { return static_cast<int>(getpid()); }

void EndWithParent(int parentPid) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that ended before the call above is no longer ours: nobody would kill us.
    if (getppid() != parentPid) kill(getpid(), SIGKILL);
}

}  // namespace platform
