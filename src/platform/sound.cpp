// The music stream over SDL2_mixer. Every call is harmless without a device or a stream, so the
// show runs silently on the same timing when either is missing.
#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

namespace {

// The file opened for SDL_mixer, or null with the reason. Only a regular file: SDL_mixer would
// open a FIFO or a device itself and wait on it (or read it) for good before the first frame.
// O_NONBLOCK keeps the open itself from waiting for a FIFO's writer.
SDL_RWops* OpenRegularFile(const char* path, std::string& failure) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure = errno == ENOENT ? "missing" : std::strerror(errno);
        return nullptr;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        failure = "not a regular file";
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        failure = std::strerror(errno);
        close(fd);
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromFP(file, SDL_TRUE);
    if (!source) {
        failure = SDL_GetError();
        std::fclose(file);
    }
    return source;
}

}  // namespace

Music* OpenMusic(const char* path, std::string& failure) {
    if (!audioOpen) {
        failure = "no sound device";
        return nullptr;
    }
    SDL_RWops* source = OpenRegularFile(path, failure);
    if (!source) return nullptr;
    Mix_Music* stream = Mix_LoadMUS_RW(source, 1);  // frees the source, also on failure
    if (!stream) {
        failure = Mix_GetError();
        return nullptr;
    }
    return new Music{stream};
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
