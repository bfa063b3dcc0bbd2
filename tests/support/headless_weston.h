// Weston on its headless backend with XWayland, started by a test and ended by its process id:
// a Wayland desktop with an X window manager, where windows go full screen and come back as on
// a user's desktop.
#pragma once

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"

// Weston, headless, with XWayland: the way most programs (SDL's default) reach a Wayland
// desktop. Its X server emulates the display modes it lists without switching the output, so a
// fullscreen window gets the whole output whatever mode was chosen.
class HeadlessWeston {
  public:
    explicit HeadlessWeston(const std::filesystem::path& folder) : runtime_(folder / "runtime") {
        std::filesystem::create_directories(runtime_);
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        std::ofstream(folder / "weston.ini") << "[core]\nidle-time=0\n[input-method]\npath=\n";
        server_ = std::make_unique<ChildProcess>(
            "/usr/bin/weston",
            std::vector<std::string>{"--config=" + (folder / "weston.ini").string(),
                                     "--backend=headless-backend.so", "--width=1024",
                                     "--height=768", "--socket=partyplace-test", "--xwayland"},
            std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime_.string()}, folder);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::smatch number;
        while (std::chrono::steady_clock::now() < end && server_->Running()) {
            const std::string log = server_->Output();
            if (std::regex_search(log, number,
                                  std::regex(R"(xserver listening on display (:\d+))"))) {
                display_ = number[1].str();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~HeadlessWeston() {
        if (server_->Running()) kill(server_->Pid(), SIGTERM);
        server_->Wait(std::chrono::seconds(10));
    }

    // The X display of its XWayland; empty when it did not come up (Log says why).
    const std::string& XDisplay() const { return display_; }
    std::string Log() const { return server_->Output(); }
    std::vector<std::string> Environment() const {
        return {"DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + runtime_.string(),
                "WAYLAND_DISPLAY=partyplace-test"};
    }

  private:
    std::filesystem::path runtime_;
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
};
