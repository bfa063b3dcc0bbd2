// Sound that goes away and comes back, on a real sound server the test starts itself: PulseAudio
// with null sinks, driven with pactl, and parecord reading what a sink plays. The show starts
// without a server, gets one, loses its sink, gets another, loses the whole server and gets a
// new one; each loss is said once, the show plays on, and each time the music comes back where
// the show's clock is.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "demo/show_timeline.h"
#include "process.h"
#include "support/private_display.h"
#include "support/stepped_tone.h"

namespace fs = std::filesystem;

namespace {

// A PulseAudio server of the test's own, on a socket in the test's folder, with one null sink;
// ended by its process id.
class PulseServer {
  public:
    PulseServer(const fs::path& folder, const std::string& sink)
        : folder_(folder), socket_(folder / "pulse.sock") {
        fs::create_directories(folder / "pulse-home");
        server_ = std::make_unique<ChildProcess>(
            "/usr/bin/pulseaudio",
            std::vector<std::string>{
                "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-L",
                "module-native-protocol-unix auth-anonymous=1 socket=" + socket_.string(), "-L",
                "module-null-sink sink_name=" + sink},
            std::vector<std::string>{"HOME=" + (folder / "pulse-home").string(),
                                     "XDG_RUNTIME_DIR=" + (folder / "pulse-home").string()},
            folder);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end && server_->Running()) {
            if (Pactl("list short sinks").find(sink) != std::string::npos) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        failure_ = "pulseaudio did not come up with its sink";
    }
    ~PulseServer() { Kill(SIGTERM); }

    bool Up() const { return failure_.empty(); }
    std::string Log() const { return failure_ + "\n" + server_->Output(); }
    std::string Variable() const { return "PULSE_SERVER=unix:" + socket_.string(); }
    std::string Pactl(const std::string& command) const {
        return CommandOutput(Variable() + " pactl " + command + " 2>&1");
    }
    void Kill(int signal) {
        if (server_->Running()) kill(server_->Pid(), signal);
        server_->Wait(std::chrono::seconds(10));
        fs::remove(socket_);
    }

  private:
    fs::path folder_;
    fs::path socket_;
    std::unique_ptr<ChildProcess> server_;
    std::string failure_;
};

// How often text occurs in output.
int Count(const std::string& output, const std::string& text) {
    int count = 0;
    for (std::size_t at = output.find(text); at != std::string::npos;
         at = output.find(text, at + 1)) {
        ++count;
    }
    return count;
}

constexpr const char* kLost = "the sound device was lost";
constexpr const char* kBack = "a sound device is there again";

// Waits until the show's output says text the given number of times; false after 30 s.
bool WaitForSaying(ChildProcess& show, const std::string& text, int times) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end && show.Running()) {
        if (Count(show.Output(), text) >= times) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

struct Resumption {
    double musicSeconds = -1.0;
    double showMs = -1.0;
};

// The last "the music plays on from P s, at show time X ms" line.
Resumption LastResumption(const std::string& output) {
    Resumption last;
    const std::regex line(R"(the music plays on from ([\d.]+) s, at show time ([\d.]+) ms)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
         it != std::sregex_iterator(); ++it) {
        last = {std::stod((*it)[1]), std::stod((*it)[2])};
    }
    return last;
}

}  // namespace

TEST(SoundDeviceTest, LostAndBackTheMusicResumesWhereTheShowIs) {
    if (!fs::exists("/usr/bin/pulseaudio") || !fs::exists("/usr/bin/parecord")) {
        GTEST_SKIP() << "pulseaudio or parecord is not installed (scripts/install-deps --tests "
                        "installs them)";
    }
    const fs::path folder = MakeTempFolder("sound");
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    fs::create_directories(folder / "data/msx");
    ASSERT_TRUE(WriteSteppedTone(folder / "data/msx/msx.mp3", 90));
    PrivateDisplay display(folder, "640x480x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start: " << display.Log();

    // No server at the start: the show plays silently and says so.
    const std::string server = "PULSE_SERVER=unix:" + (folder / "pulse.sock").string();
    ChildProcess show((folder / "partyplace").string(),
                      {"--windowed", "--mode", "320x240", "--stats"},
                      {"SDL_AUDIODRIVER=pulseaudio", server}, folder);
    ASSERT_FALSE(WaitForWindow("OpenGL", std::chrono::seconds(30), show.Pid()).empty())
        << show.Output();
    ASSERT_TRUE(WaitForSaying(show, "no sound device", 1)) << show.Output();

    auto pulse = std::make_unique<PulseServer>(folder, "first");
    if (!pulse->Up()) GTEST_SKIP() << "PulseAudio could not start here:\n" << pulse->Log();
    ASSERT_TRUE(WaitForSaying(show, kBack, 1)) << show.Output();

    // The last sink goes: the loss is said once, and the show plays on.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::string module = pulse->Pactl("list short modules | awk '/null-sink/ {print $1}'");
    pulse->Pactl("unload-module " + module);
    ASSERT_TRUE(WaitForSaying(show, kLost, 1)) << show.Output();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(show.Running()) << show.Output();

    // A new sink, recorded from its monitor before the show can find it: the show is stopped
    // until the recorder is connected, so that a recorder slow to start on a busy machine misses
    // nothing the show plays.
    kill(show.Pid(), SIGSTOP);
    pulse->Pactl("load-module module-null-sink sink_name=second");
    const fs::path recording = folder / "second.raw";
    ChildProcess record("/bin/sh",
                        {"-c", server +
                                   " exec parecord --device=second.monitor --raw "
                                   "--format=s16le --rate=44000 --channels=2 '" +
                                   recording.string() + "'"},
                        {}, folder);
    for (int i = 0; i < 100 && pulse->Pactl("list short source-outputs").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool recorderConnected = !pulse->Pactl("list short source-outputs").empty();
    kill(show.Pid(), SIGCONT);
    ASSERT_TRUE(recorderConnected) << "parecord did not connect to the new sink";
    ASSERT_TRUE(WaitForSaying(show, kBack, 2)) << show.Output();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    kill(record.Pid(), SIGTERM);
    record.Wait(std::chrono::seconds(10));
    const Resumption resumed = LastResumption(show.Output());
    ASSERT_GT(resumed.musicSeconds, 0.0) << show.Output();
    // The new sink plays the second of the music that the show's clock is at first, then the
    // next ones. On a busy machine the new sink sometimes passes on nothing for up to about 1.7 s
    // after the show reopened it (seen in 2 of 8 runs: resumed at 2.3 s, first heard second 4;
    // the recorder was already connected), so the first second heard may be up to two later; a
    // music started again from its beginning is heard from second 0.
    std::vector<int> heard;
    for (const int second : MusicSeconds(LeftChannel(recording))) {
        if (second >= 0) heard.push_back(second);
    }
    ASSERT_FALSE(heard.empty()) << "the new sink played no music\n" << show.Output();
    const int resumedSecond = static_cast<int>(resumed.musicSeconds);
    EXPECT_TRUE(heard.front() >= resumedSecond && heard.front() <= resumedSecond + 2)
        << "first heard second " << heard.front() << ", resumed at " << resumed.musicSeconds << "\n"
        << show.Output();
    EXPECT_GT(heard.back(), heard.front()) << "the music did not go on";

    // The whole server goes and a new one comes on the same socket.
    pulse->Kill(SIGKILL);
    ASSERT_TRUE(WaitForSaying(show, kLost, 2)) << show.Output();
    pulse.reset();  // before the new one: it removes the socket the new one makes
    pulse = std::make_unique<PulseServer>(folder, "third");
    ASSERT_TRUE(pulse->Up()) << pulse->Log();
    ASSERT_TRUE(WaitForSaying(show, kBack, 3)) << show.Output();
    const Resumption again = LastResumption(show.Output());

    kill(show.Pid(), SIGTERM);
    EXPECT_EQ(show.Wait(std::chrono::seconds(30)), 0) << show.Output();
    const std::string output = show.Output();
    EXPECT_EQ(Count(output, kLost), 2) << output;
    // Each time the music went on from the show's position: the time since the frame that
    // started it (--stats names it; the music's start time when no device played it then),
    // printed to the millisecond.
    std::smatch started;
    const double startMs =
        std::regex_search(output, started, std::regex(R"(on the frame at show time ([\d.]+) ms)"))
            ? std::stod(started[1])
            : kMusicStartMs;
    for (const Resumption& r : {resumed, again}) {
        EXPECT_NEAR(r.musicSeconds * 1000.0, r.showMs - startMs, 1.0) << output;
    }
    fs::remove_all(folder);
}
