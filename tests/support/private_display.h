// An X server of the test's own: Xvfb on a display number it picks itself (-displayfd), so tests
// that open windows can run side by side and need no lock on the shared display. While the
// object lives, DISPLAY points at it, so the programs the test starts and its own Xlib calls see
// only this screen; children started with an environment of their own get Variable().
// -noreset: without it the server resets whenever its last client leaves, and a program
// connecting at that moment is turned away.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"

class PrivateDisplay {
  public:
    // Starts the server with one screen (WxHxDEPTH); its log goes into folder.
    explicit PrivateDisplay(const std::filesystem::path& folder,
                            const std::string& screen = "1024x768x24") {
        server_ = std::make_unique<ChildProcess>(
            "/usr/bin/Xvfb",
            std::vector<std::string>{"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen",
                                     "0", screen},
            std::vector<std::string>{}, folder);
        if (!server_->Started()) return;
        // -displayfd writes the display number once the server accepts clients.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::smatch number;
        while (std::chrono::steady_clock::now() < end && server_->Running()) {
            const std::string output = server_->Output();
            if (std::regex_search(output, number, std::regex(R"((^|\n)(\d+)\n)"))) {
                name_ = ":" + number[2].str();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (name_.empty()) return;
        // The display must answer with the screen asked for: another server on the same
        // number (one that took over the socket file) would show windows somewhere else.
        const std::string size = screen.substr(0, screen.rfind('x'));
        const std::string answer = Run("xdotool getdisplaygeometry 2>&1");
        if (answer != std::regex_replace(size, std::regex("x"), " ")) {
            failure_ =
                "display " + name_ + " answers \"" + answer + "\", not a " + size + " screen";
            name_.clear();
            return;
        }
        if (const char* old = std::getenv("DISPLAY")) oldDisplay_ = old;
        setenv("DISPLAY", name_.c_str(), 1);
    }

    // Points DISPLAY back where it was, then ends the server. Asked to end (not killed), it
    // removes its lock file and socket, which Xvfbs started later would otherwise find in /tmp.
    ~PrivateDisplay() {
        if (!name_.empty()) {
            if (oldDisplay_) {
                setenv("DISPLAY", oldDisplay_->c_str(), 1);
            } else {
                unsetenv("DISPLAY");
            }
        }
        if (server_->Started() && server_->Running()) {
            kill(server_->Pid(), SIGTERM);
            server_->Wait(std::chrono::seconds(10));
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Empty when the server did not start or is not the one answering; then Log() says why.
    const std::string& Name() const { return name_; }
    bool Running() const { return server_->Started() && server_->Running(); }
    std::string Log() const { return failure_ + "\n" + server_->Output(); }
    std::string Variable() const { return "DISPLAY=" + name_; }

    // Runs a shell command (xdotool, ...) with this display; what it printed.
    std::string Run(const std::string& command) const {
        return CommandOutput("DISPLAY=" + name_ + " " + command);
    }

    // The first visible window of process pid, waiting for it; empty after the deadline.
    std::string WaitForWindowOf(pid_t pid, std::chrono::seconds deadline) const {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            const std::string id = Run("xdotool search --onlyvisible --pid " + std::to_string(pid) +
                                       " 2>/dev/null | head -n 1");
            if (!id.empty()) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }

  private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
    std::string failure_;
    std::optional<std::string> oldDisplay_;
};
