// Opening the sound device and the music, and opening them again after the device was lost.
#include "host/music_device.h"

#include <cstdio>
#include <string>

#include "assets/mp3_frames.h"
#include "assets/warning.h"
#include "demo/demo_state.h"
#include "platform/platform.h"

namespace {

// MusicSync::kDeviceBufferMs divides by the same rate as its own literal, so a change here has to
// be made there too.
constexpr int kMixRateHz = 44000;
constexpr int kSoundChannels = 22;

}  // namespace

// True means the device is open, even if the music could not be; callers must still test
// Demo.MusicStream.
bool MusicDevice::OpenDevice() {
    deviceOpen_ = platform::OpenAudio(kMixRateHz, kSoundChannels);
    if (!deviceOpen_) return false;
    std::string failure;
    Demo.MusicStream = platform::OpenMusic(kMusicPath, kMostMusicFileBytes, failure);
    if (!Demo.MusicStream) Warn("music", kMusicPath, failure + "; the show plays silently");
    return true;
}

std::uint64_t MusicDevice::Open() {
    if (!OpenDevice()) {
        Warn("sound", "(device)", "no sound device; the show plays silently until there is one");
        return 0;
    }
    return platform::ReadTicks();
}

void MusicDevice::Close() {
    // The stream is halted and freed while its device is still open, then nulled so that KeepAlive
    // cannot take it for a usable one.
    platform::HaltMusic(Demo.MusicStream);
    platform::FreeMusic(Demo.MusicStream);
    Demo.MusicStream = nullptr;
    platform::CloseAudio();
    deviceOpen_ = false;
}

void MusicDevice::KeepAlive(const FrameState& frame, MusicSync& sync) {
    if (deviceOpen_) {
        if (!platform::AudioDeviceLost()) return;
        Warn("sound", "(device)",
             "the sound device was lost; the show plays silently until there is one again");
        Close();
        // Lets the check below pass at once: a loss at 5000 ms is retried in that same frame, then
        // at 6000 ms if that fails.
        nextTryMs_ = frame.nowMs;
    }
    if (frame.nowMs < nextTryMs_) return;
    nextTryMs_ = frame.nowMs + kRetryMs;
    if (!OpenDevice()) return;
    ++reopenings_;
    if (!Demo.MusicStarted || !Demo.MusicStream) {
        std::fprintf(stderr, "sound: a sound device is there again\n");
        return;
    }
    // The frame that started the music, as the show's clock read it; the music's own start
    // time when no device played it then.
    const float startShowMs =
        sync.Started() ? sync.StartShowMs() : static_cast<float>(kMusicStartMs);
    // With a start at 2000 ms and the clock at 7500 ms, the music resumes at 5.5 s.
    const double positionSeconds = (static_cast<double>(frame.nowMs) - startShowMs) / 1000.0;
    platform::PlayMusicFrom(Demo.MusicStream, positionSeconds);
    // Drops the old device's baseline and readings but keeps the original start time; with
    // frame.nowMs instead, a second reopening would resume too early in the music.
    sync.Start(startShowMs);
    std::fprintf(stderr,
                 "sound: a sound device is there again; the music plays on from %.3f s, at show "
                 "time %.1f ms\n",
                 positionSeconds, static_cast<double>(frame.nowMs));
}
