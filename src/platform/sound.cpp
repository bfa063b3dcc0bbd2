// The music stream over SDL2_mixer. Every call is harmless without a device or a stream, so the
// show runs silently on the same timing when either is missing.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace platform {

struct Music {
    std::vector<std::uint8_t> bytes;  // the file, which the stream decodes from
    Mix_Music* stream = nullptr;
};

namespace {
bool audioOpen = false;
constexpr int kBufferFrames = 1024;  // small, so the music starts with the frame that starts it

// Set from SDL's audio thread when the opened device goes away (unplugged, its sound server
// gone or left without an output); read and cleared on the main thread.
std::atomic<bool> deviceLost{false};
static_assert(std::atomic<bool>::is_always_lock_free);

int WatchAudioEvents(void*, SDL_Event* event) {
    if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0) {
        deviceLost = true;
    }
    return 0;
}
}  // namespace

// SDL 2.26's PulseAudio driver crashes as it starts when the server has no output at all (it
// copies the server's default output's name, which is then null): the state between the last
// output going away and the next one coming. So before SDL starts on PulseAudio, a stream is
// tried through the library SDL itself loads, libpulse-simple: false when the server answers
// but has nowhere to play. Without the library or a server, SDL picks its driver as always.
bool PulseAudioCanPlay() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && *driver && std::strcmp(driver, "pulseaudio") != 0) return true;
    struct SampleFormat {
        int format;  // pa_sample_format_t
        std::uint32_t rate;
        std::uint8_t channels;
    };
    using NewStream = void* (*)(const char*, const char*, int, const char*, const char*,
                                const SampleFormat*, const void*, const void*, int*);
    using FreeStream = void (*)(void*);
    constexpr int kPlayback = 1;           // PA_STREAM_PLAYBACK
    constexpr int kS16Le = 3;              // PA_SAMPLE_S16LE
    constexpr int kConnectionRefused = 6;  // PA_ERR_CONNECTIONREFUSED: no server
    void* library = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return true;
    const auto newStream = reinterpret_cast<NewStream>(dlsym(library, "pa_simple_new"));
    const auto freeStream = reinterpret_cast<FreeStream>(dlsym(library, "pa_simple_free"));
    bool canPlay = true;
    if (newStream && freeStream) {
        const SampleFormat format{kS16Le, 44100, 2};
        int error = 0;
        void* stream = newStream(nullptr, "partyplace", kPlayback, nullptr, "probe", &format,
                                 nullptr, nullptr, &error);
        if (stream) freeStream(stream);
        canPlay = stream != nullptr || error == kConnectionRefused;
    }
    dlclose(library);
    return canPlay;
}

bool OpenAudio(int mixRateHz, int channels) {
    if (audioOpen) return true;
    if (!PulseAudioCanPlay()) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(mixRateHz, MIX_DEFAULT_FORMAT, 2, kBufferFrames) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(channels);
    deviceLost = false;
    SDL_AddEventWatch(WatchAudioEvents, nullptr);
    audioOpen = true;
    return true;
}

void CloseAudio() {
    if (!audioOpen) return;
    SDL_DelEventWatch(WatchAudioEvents, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioOpen = false;
    deviceLost = false;
}

bool AudioDeviceLost() { return audioOpen && deviceLost; }

Music* OpenMusic(const char* path, std::uint64_t maxBytes, std::string& failure) {
    if (!audioOpen) {
        failure = "no sound device";
        return nullptr;
    }
    // Read whole by the content files' own reader, which opens nothing but a regular file (the
    // sound library would wait on a FIFO, or read a device, for good) and bounds its size; the
    // stream then decodes from memory, which it needs for as long as it plays.
    auto music = std::make_unique<Music>();
    File file;
    if (!file.Open(path, maxBytes) || !file.ReadToEnd(music->bytes)) {
        failure = file.Failure();
        return nullptr;
    }
    SDL_RWops* source =
        SDL_RWFromConstMem(music->bytes.data(), static_cast<int>(music->bytes.size()));
    music->stream = source ? Mix_LoadMUS_RW(source, 1) : nullptr;  // frees the source either way
    if (!music->stream) {
        failure = Mix_GetError();
        return nullptr;
    }
    return music.release();
}

void PlayMusic(Music* music) {
    if (music) Mix_PlayMusic(music->stream, 1);
}

void PlayMusicFrom(Music* music, double seconds) {
    if (music && audioOpen) Mix_FadeInMusicPos(music->stream, 1, 0, seconds);
}

double MusicPositionSeconds(Music* music) {
    if (!music || !audioOpen || !Mix_PlayingMusic()) return -1.0;
    return Mix_GetMusicPosition(music->stream);
}

void MoveMusic(Music* music, double seconds) {
    if (music && audioOpen && Mix_PlayingMusic()) Mix_SetMusicPosition(seconds);
}

void HaltMusic(Music* music) {
    if (music && audioOpen) Mix_HaltMusic();
}

void PauseMusic(Music* music) {
    if (music && audioOpen) Mix_PauseMusic();
}

void ResumeMusic(Music* music) {
    if (music && audioOpen) Mix_ResumeMusic();
}

void FreeMusic(Music* music) {
    if (!music) return;
    Mix_FreeMusic(music->stream);
    delete music;
}

}  // namespace platform
