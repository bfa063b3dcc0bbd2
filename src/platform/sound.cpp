// The music stream over SDL2_mixer. Every call is harmless without a device or a stream, so the
// show runs silently on the same timing when either is missing.
#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/platform.h"

namespace platform {

struct Music {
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

Music* OpenMusic(const char* path) {
    if (!audioOpen) return nullptr;
    Mix_Music* stream = Mix_LoadMUS(path);
    if (!stream) return nullptr;
    return new Music{stream};
}

void PlayMusic(Music* music) {
    if (music) Mix_PlayMusic(music->stream, 1);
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
