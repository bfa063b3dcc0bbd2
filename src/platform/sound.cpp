// The music stream over SDL2_mixer. Every call is harmless without a device or a stream, so the
// show runs silently on the same timing when either is missing.
#include <SDL.h>
#include <SDL_mixer.h>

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
}  // namespace

bool OpenAudio(int mixRateHz, int channels) {
    if (audioOpen) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(mixRateHz, MIX_DEFAULT_FORMAT, 2, kBufferFrames) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(channels);
    audioOpen = true;
    return true;
}

void CloseAudio() {
    if (!audioOpen) return;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioOpen = false;
}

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

void FreeMusic(Music* music) {
    if (!music) return;
    Mix_FreeMusic(music->stream);
    delete music;
}

}  // namespace platform
