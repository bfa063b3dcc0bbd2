// Starting the real program (or a tool) from a test: spawn with extra environment, wait with a
// deadline, read what it wrote, and find its X window.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class ChildProcess {
  public:
    // Starts program with args in folder; stdout and stderr go to files read by Output(). The
    // program starts with no signal blocked and SIGHUP, SIGINT and SIGTERM at their default
    // actions, as from a terminal, whatever the test runner ignores; those in ignoredSignals
    // start ignored, as under nohup.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& extraEnvironment,
                 const std::filesystem::path& folder, const std::vector<int>& ignoredSignals = {})
        : logPath_(folder / ("child_" + std::to_string(++counter()) + ".log")) {
        std::vector<std::string> argStore{program};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argStore) argv.push_back(a.data());
        argv.push_back(nullptr);

        // The extra variables replace inherited ones of the same name.
        std::vector<std::string> envStore;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const std::string& extra : extraEnvironment) {
                replaced = replaced || extra.compare(0, name.size(), name) == 0;
            }
            if (!replaced) envStore.push_back(entry);
        }
        envStore.insert(envStore.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char*> envp;
        for (auto& e : envStore) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, logPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int signal : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&defaults, signal);
        // An ignored signal stays ignored across exec: ignored here while the child starts.
        std::vector<struct sigaction> kept(ignoredSignals.size());
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        for (std::size_t i = 0; i < ignoredSignals.size(); ++i) {
            sigdelset(&defaults, ignoredSignals[i]);
            sigaction(ignoredSignals[i], &ignore, &kept[i]);
        }
        sigset_t unblocked;
        sigemptyset(&unblocked);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &unblocked);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        const std::string oldFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        started_ = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(),
                               envp.data()) == 0;
        std::filesystem::current_path(oldFolder);
        for (std::size_t i = 0; i < ignoredSignals.size(); ++i)
            sigaction(ignoredSignals[i], &kept[i], nullptr);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }

    ~ChildProcess() {
        if (started_ && !finished_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool Started() const { return started_; }
    pid_t Pid() const { return pid_; }

    // The exit status, or -1 when the deadline passed (the process is then killed) or it died
    // from a signal.
    int Wait(std::chrono::seconds deadline) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            if (!Running()) return exitStatus_;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        finished_ = true;
        return -1;
    }

    // Reaps the process when it has ended, keeping its exit status for Wait.
    bool Running() {
        if (finished_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
        finished_ = true;
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        termSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return false;
    }

    // The signal that ended the process, or 0 when it exited (or has not ended).
    int TermSignal() const { return termSignal_; }

    std::string Output() const {
        std::ifstream in(logPath_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path logPath_;
    pid_t pid_ = -1;
    bool started_ = false;
    bool finished_ = false;
    int exitStatus_ = -1;
    int termSignal_ = 0;
};

// Runs a shell command and returns what it printed (trailing newline removed).
inline std::string CommandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Waits until a visible X window with this name exists (of process pid, when given); its id,
// or empty after the deadline.
inline std::string WaitForWindow(const std::string& name, std::chrono::seconds deadline,
                                 pid_t pid = 0) {
    // --all: without it xdotool takes a window that has the name *or* belongs to the process.
    const std::string owner = pid > 0 ? " --all --pid " + std::to_string(pid) : "";
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        std::string id = CommandOutput("xdotool search" + owner + " --onlyvisible --name '^" +
                                       name + "$' 2>/dev/null | head -n 1");
        if (!id.empty()) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

// A fresh, empty folder below the system's temporary folder.
inline std::filesystem::path MakeTempFolder(const std::string& tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("partyplace_" + tag + "_XXXXXX")).string();
    return std::filesystem::path(mkdtemp(pattern.data()));
}
