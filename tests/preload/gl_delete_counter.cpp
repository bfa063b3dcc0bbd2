// Preloaded (LD_PRELOAD) into the program by the teardown test: counts every GL delete call the
// program makes, split by whether a GL context (GLX or EGL) was current at the call, and appends
// one line per process to the file named by PARTYPLACE_GL_DELETE_COUNTS as the process ends:
//   <program> <pid> with <n> without <m> [<call>:<with>/<without> ...] [unwatched:<call> ...]
// The calls linked directly (glDeleteTextures, glDeleteLists) are wrapped here; the extension
// calls the program looks up through SDL_GL_GetProcAddress are handed out as wrappers too. A
// delete call looked up that has no wrapper is named as unwatched, so a new one cannot hide.
// Child processes inherit the preload and add lines of their own.
#include <GL/gl.h>
#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The delete calls of the form void(GLsizei, const GLuint*) the program may look up, and the
// two it links.
enum Call { kTextures, kLists, kFramebuffers, kRenderbuffers, kBuffers, kCallCount };
const char* const kCallNames[kCallCount] = {"glDeleteTextures", "glDeleteLists",
                                            "glDeleteFramebuffersEXT", "glDeleteRenderbuffersEXT",
                                            "glDeleteBuffersARB"};

std::atomic<long> withContext[kCallCount];
std::atomic<long> withoutContext[kCallCount];
constexpr int kUnwatchedSlots = 8;
char unwatched[kUnwatchedSlots][64];
std::atomic<int> unwatchedCount{0};

using DeleteNames = void (*)(GLsizei, const GLuint*);
DeleteNames lookedUp[kCallCount];

using CurrentContext = void* (*)();

// Whether a library the process has loaded already answers its current-context query with a
// context. Nothing is loaded here that the program did not load, and the handle is given back,
// so the program's own unloading goes on as without the counter.
bool AnswersWithContext(const char* library, const char* query) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return false;
    const auto current = reinterpret_cast<CurrentContext>(dlsym(handle, query));
    const bool answer = current && current() != nullptr;
    dlclose(handle);
    return answer;
}

bool ContextCurrent() {
    return AnswersWithContext("libGLX.so.0", "glXGetCurrentContext") ||
           AnswersWithContext("libGL.so.1", "glXGetCurrentContext") ||
           AnswersWithContext("libEGL.so.1", "eglGetCurrentContext");
}

void Count(Call call) { (ContextCurrent() ? withContext : withoutContext)[call].fetch_add(1); }

template <Call call>
void CountedDelete(GLsizei count, const GLuint* names) {
    Count(call);
    lookedUp[call](count, names);
}

const DeleteNames kWrappers[kCallCount] = {nullptr, nullptr, CountedDelete<kFramebuffers>,
                                           CountedDelete<kRenderbuffers>, CountedDelete<kBuffers>};

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((destructor)) void WriteCounts() {
    const char* path = std::getenv("PARTYPLACE_GL_DELETE_COUNTS");
    if (!path || !*path) return;
    long with = 0;
    long without = 0;
    for (int c = 0; c < kCallCount; ++c) {
        with += withContext[c];
        without += withoutContext[c];
    }
    char line[1024];
    int used =
        std::snprintf(line, sizeof line, "%s %ld with %ld without %ld",
                      program_invocation_short_name, static_cast<long>(getpid()), with, without);
    for (int c = 0; c < kCallCount; ++c) {
        used += std::snprintf(line + used, sizeof line - used, " %s:%ld/%ld", kCallNames[c],
                              withContext[c].load(), withoutContext[c].load());
    }
    for (int u = 0; u < unwatchedCount && u < kUnwatchedSlots; ++u) {
        used += std::snprintf(line + used, sizeof line - used, " unwatched:%s", unwatched[u]);
    }
    std::snprintf(line + used, sizeof line - used, "\n");
    // One append of a whole line, so lines of processes ending together do not interleave.
    if (FILE* file = std::fopen(path, "a")) {
        std::fputs(line, file);
        std::fclose(file);
    }
}

}  // namespace

extern "C" {

void glDeleteTextures(GLsizei count, const GLuint* names) {
    static const auto real = Next<DeleteNames>("glDeleteTextures");
    Count(kTextures);
    real(count, names);
}

void glDeleteLists(GLuint first, GLsizei range) {
    using DeleteLists = void (*)(GLuint, GLsizei);
    static const auto real = Next<DeleteLists>("glDeleteLists");
    Count(kLists);
    real(first, range);
}

void* SDL_GL_GetProcAddress(const char* name) {
    using GetProcAddress = void* (*)(const char*);
    static const auto real = Next<GetProcAddress>("SDL_GL_GetProcAddress");
    void* function = real(name);
    if (!function || std::strncmp(name, "glDelete", 8) != 0) return function;
    for (int c = 0; c < kCallCount; ++c) {
        if (kWrappers[c] && std::strcmp(name, kCallNames[c]) == 0) {
            lookedUp[c] = reinterpret_cast<DeleteNames>(function);
            return reinterpret_cast<void*>(kWrappers[c]);
        }
    }
    const int slot = unwatchedCount.fetch_add(1);
    if (slot < kUnwatchedSlots) std::snprintf(unwatched[slot], sizeof unwatched[slot], "%s", name);
    return function;
}

}  // extern "C"
