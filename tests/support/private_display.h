// An X server of one test's own: Xvfb on a display number it picks itself (-displayfd), so
// tests that open windows can run side by side. The test's own environment is left alone:
// children get Variable() in their extra environment, xdotool runs through Run().
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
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
            std::vector<std::string>{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", screen},
            std::vector<std::string>{}, folder);
        if (!server_->Started()) return;
        // -displayfd writes the display number once the server accepts clients.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::smatch number;
        while (std::chrono::steady_clock::now() < end && server_->Running()) {
            const std::string output = server_->Output();
            if (std::regex_search(output, number, std::regex(R"((^|\n)(\d+)\n)"))) {
                name_ = ":" + number[2].str();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // Empty when the server did not start; then Log() says why.
    const std::string& Name() const { return name_; }
    std::string Log() const { return server_->Output(); }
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

    ~PrivateDisplay() {
        // SIGTERM lets the server remove its lock file and socket.
        if (server_->Started() && server_->Running()) {
            kill(server_->Pid(), SIGTERM);
            server_->Wait(std::chrono::seconds(10));
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};
