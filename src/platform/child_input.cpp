// Helper programs: the encoder that --capture streams frames into through a pipe, the muxer run
// after it, and the parts of a capture run side by side (--jobs).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

bool ChildInput::Start(const std::vector<std::string>& argv, const std::string& logPath) {
    if (pid_ > 0 || argv.empty()) return false;
    // A reader that goes away must give us a failed write, not kill the show.
    signal(SIGPIPE, SIG_IGN);
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    if (!logPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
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
    close(pipeEnds[0]);
    if (failed != 0) {
        close(pipeEnds[1]);
        return false;
    }
    pid_ = pid;
    input_ = pipeEnds[1];
    RememberChild(pid);
    return true;
}

bool ChildInput::Write(const void* bytes, std::size_t count) {
    const char* next = static_cast<const char*>(bytes);
    while (input_ >= 0 && count > 0) {
        const ssize_t written = write(input_, next, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        next += written;
        count -= static_cast<std::size_t>(written);
    }
    return input_ >= 0;
}

int ChildInput::Finish() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
    if (pid_ <= 0) return -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ForgetChild(pid_);
    pid_ = -1;
    return ExitStatus(status);
}

bool ChildInput::Ended(int& status) {
    if (pid_ <= 0) return true;
    int raw = 0;
    pid_t done;
    while ((done = waitpid(pid_, &raw, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done == 0) return false;
    ForgetChild(pid_);
    pid_ = -1;
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
    status = done > 0 ? ExitStatus(raw) : -1;
    return true;
}

void ChildInput::Interrupt() {
    if (pid_ > 0) kill(pid_, SIGINT);
}

ChildInput::~ChildInput() { Finish(); }

int RunProgram(const std::vector<std::string>& argv, const std::string& logPath) {
    ChildInput program;
    if (!program.Start(argv, logPath)) return -1;
    return program.Finish();  // its input closes at once: it reads none
}

}  // namespace platform
