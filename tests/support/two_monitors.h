// An X server with two monitors of its own: Xorg's dummy driver, started by a test on a display
// number it picks itself (-displayfd) and ended by its process id. Arranged with xrandr as
// users meet it: the primary monitor DUMMY0 (1280x1024) on the right, DUMMY1 (1024x768) on the
// left, and a mode that only DUMMY1 has, 1366x777. While the object lives DISPLAY points at it.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"

class TwoMonitors {
  public:
    explicit TwoMonitors(const std::filesystem::path& folder) {
        if (!std::filesystem::exists("/usr/lib/xorg/modules/drivers/dummy_drv.so")) {
            failure_ = "Xorg's dummy driver is not installed (scripts/install-deps --tests)";
            return;
        }
        const std::filesystem::path config = folder / "xorg.conf";
        std::ofstream(config) << R"(Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1280x1024" "1024x768" "800x600"
    Virtual 4096 2048
  EndSubSection
EndSection
)";
        std::filesystem::create_directories(folder / "xorg.conf.d");
        server_ = std::make_unique<ChildProcess>(
            "/usr/lib/xorg/Xorg",
            std::vector<std::string>{"-displayfd", "1", "-config", config.string(), "-configdir",
                                     (folder / "xorg.conf.d").string(), "-noreset", "-nolisten",
                                     "tcp", "-logfile", (folder / "xorg.log").string()},
            std::vector<std::string>{}, folder);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::smatch number;
        while (std::chrono::steady_clock::now() < end && server_->Running()) {
            const std::string output = server_->Output();
            if (std::regex_search(output, number, std::regex(R"((^|\n)(\d+)\n)"))) {
                name_ = ":" + number[2].str();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (name_.empty()) {
            failure_ = "Xorg did not start";
            return;
        }
        started_ = true;
        Run("xrandr --newmode 1366x777 85.0 1366 1400 1440 1500 777 780 784 790");
        // DUMMY1 is disconnected until it has a mode; the driver then gives it the configured
        // ones too, and it keeps the one added here to itself.
        Run("xrandr --addmode DUMMY1 1366x777");
        Run("xrandr --addmode DUMMY1 1024x768");
        Run("xrandr --output DUMMY1 --mode 1024x768 --pos 0x0 --output DUMMY0 --mode 1280x1024 "
            "--pos 1024x0 --primary");
        if (Mode("DUMMY0") != "1280x1024+1024+0" || Mode("DUMMY1") != "1024x768+0+0") {
            failure_ = "xrandr did not arrange the monitors:\n" + Run("xrandr");
            name_.clear();
            return;
        }
        if (const char* old = std::getenv("DISPLAY")) oldDisplay_ = old;
        setenv("DISPLAY", name_.c_str(), 1);
    }
    ~TwoMonitors() {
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
    TwoMonitors(const TwoMonitors&) = delete;
    TwoMonitors& operator=(const TwoMonitors&) = delete;

    // Empty when the server did not come up as asked; Log() says why, and Started() tells a
    // server that never started (a machine without the driver) from one that did.
    const std::string& Name() const { return name_; }
    bool Started() const { return started_; }
    std::string Log() const { return failure_ + "\n" + (server_ ? server_->Output() : ""); }

    std::string Run(const std::string& command) const {
        return CommandOutput("DISPLAY=" + name_ + " " + command + " 2>&1");
    }
    // The output's current mode and place, "1280x1024+1024+0", as xrandr shows it.
    std::string Mode(const std::string& output) const {
        return Run("xrandr | sed -n 's/^" + output +
                   " connected \\(primary \\)\\?\\([0-9x+]*\\).*/\\2/p'");
    }

  private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
    std::string failure_;
    bool started_ = false;
    std::optional<std::string> oldDisplay_;
};
