// An X server of the test's own: Xvfb on a display number it picks itself, with DISPLAY pointing
// at it while the object lives, so the programs the test starts (and its own xdotool and Xlib
// calls) see only this screen. Tests on a private display need no lock on the shared one.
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

#include "process.h"

class PrivateDisplay {
  public:
    // Starts Xvfb with one screen (e.g. "1024x768x24"); its log goes into folder. Name() is
    // empty when the server did not come up, and Log() then says why.
    PrivateDisplay(const std::filesystem::path& folder, const std::string& screen) {
        server_ = std::make_unique<ChildProcess>(
            "/usr/bin/Xvfb",
            std::vector<std::string>{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", screen},
            std::vector<std::string>{}, folder);
        if (!server_->Started()) return;
        // -displayfd writes the display number it chose once the server accepts clients.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::smatch number;
        while (std::chrono::steady_clock::now() < end && server_->Running()) {
            const std::string log = server_->Output();
            if (std::regex_search(log, number, std::regex(R"((^|\n)(\d+)\n)"))) {
                name_ = ":" + number[2].str();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (name_.empty()) return;
        if (const char* old = std::getenv("DISPLAY")) oldDisplay_ = old;
        setenv("DISPLAY", name_.c_str(), 1);
    }

    // Points DISPLAY back where it was, then ends the server. Asked to end (not killed), it
    // removes its lock file and socket, which Xvfbs started later on the same machine would
    // otherwise find in /tmp.
    ~PrivateDisplay() {
        if (!name_.empty()) {
            if (oldDisplay_) {
                setenv("DISPLAY", oldDisplay_->c_str(), 1);
            } else {
                unsetenv("DISPLAY");
            }
        }
        if (server_ && server_->Running()) {
            kill(server_->Pid(), SIGTERM);
            server_->Wait(std::chrono::seconds(10));
        }
    }

    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    const std::string& Name() const { return name_; }
    bool Running() { return server_ && server_->Running(); }
    std::string Log() const { return server_ ? server_->Output() : std::string(); }

  private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
    std::optional<std::string> oldDisplay_;
};
