// Sway on its headless backend with one output of 1920x1080 pixels at scale 2 (960x540 in the
// desktop's units), started by a test as an unprivileged user and ended by its process id. Sway
// will not run as root, so a test running as root gives it a system user of its own
// (partyplace-sway, made on first use), and starts the programs that talk to it as that user.
#pragma once

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"

class ScaledSway {
  public:
    static constexpr const char* kUser = "partyplace-sway";

    // folder becomes the user's: sway's runtime folder and everything the test gives the user
    // go below it.
    explicit ScaledSway(const std::filesystem::path& folder) : runtime_(folder / "runtime") {
        namespace fs = std::filesystem;
        if (!FindUser()) return;
        fs::create_directories(runtime_);
        std::ofstream(folder / "sway.config")
            << "output HEADLESS-1 resolution 1920x1080 scale 2\ndefault_border none\n";
        Give(folder);
        fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
        server_ = std::make_unique<ChildProcess>(
            "/usr/bin/setpriv", AsUser({"/usr/bin/sway", "-c", (folder / "sway.config").string()}),
            std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime_.string(),
                                     "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                                     "WLR_RENDERER=pixman", "HOME=" + folder.string()},
            folder);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (socket_.empty() && std::chrono::steady_clock::now() < end && server_->Running()) {
            for (const auto& entry : fs::directory_iterator(runtime_)) {
                const std::string name = entry.path().filename();
                if (name.rfind("wayland-", 0) == 0 && entry.is_socket()) socket_ = name;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (socket_.empty()) failure_ = "sway made no Wayland socket";
    }
    ~ScaledSway() {
        if (server_ && server_->Running()) kill(server_->Pid(), SIGTERM);
        if (server_) server_->Wait(std::chrono::seconds(10));
    }

    // Empty when sway did not come up; Log() says why.
    const std::string& Socket() const { return socket_; }
    // Sway's IPC socket in the runtime folder, for swaymsg -s; empty when there is none.
    std::string IpcSocket() const {
        for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
            const std::string name = entry.path().filename();
            if (name.rfind("sway-ipc.", 0) == 0 && entry.is_socket()) return entry.path();
        }
        return {};
    }
    std::string Log() const { return failure_ + "\n" + (server_ ? server_->Output() : ""); }
    std::vector<std::string> Environment() const {
        return {"XDG_RUNTIME_DIR=" + runtime_.string(), "WAYLAND_DISPLAY=" + socket_, "DISPLAY="};
    }
    // setpriv's arguments that run argv as the user (as themselves when not root).
    std::vector<std::string> AsUser(const std::vector<std::string>& argv) const {
        std::vector<std::string> args;
        if (getuid() == 0) {
            args = {"--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
                    "--clear-groups"};
        }
        args.insert(args.end(), argv.begin(), argv.end());
        return args;
    }
    // Hands the path (and all below it) to the user.
    void Give(const std::filesystem::path& path) const {
        if (getuid() != 0) return;
        std::system(("chown -R -h " + std::to_string(uid_) + ":" + std::to_string(gid_) + " '" +
                     path.string() + "'")
                        .c_str());
    }

  private:
    bool FindUser() {
        if (getuid() != 0) {
            uid_ = getuid();
            gid_ = getgid();
            return true;
        }
        if (!getpwnam(kUser)) {
            std::system(
                (std::string("useradd --system --no-create-home --shell /usr/sbin/nologin ") +
                 kUser + " 2>/dev/null")
                    .c_str());
        }
        const passwd* user = getpwnam(kUser);
        if (!user) {
            failure_ = std::string("no user ") + kUser + " to run sway as (useradd failed)";
            return false;
        }
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
        return true;
    }

    std::filesystem::path runtime_;
    std::unique_ptr<ChildProcess> server_;
    std::string socket_;
    std::string failure_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};
