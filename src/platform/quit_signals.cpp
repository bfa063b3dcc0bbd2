// Ctrl-C, SIGTERM and a closed terminal (SIGHUP) as most command-line programs take them: the
// first asks for the orderly shutdown, which the main loop (or a capture) reads; a second one
// ends the process at once, even while the main thread is busy loading and reads no event.
// While an "ERROR" box is up, the first one ends the program as closing the box would. SDL is
// told to leave these signals alone, so they are ours in every mode. A hang-up that the program
// was started ignoring (nohup) stays ignored.
#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/platform.h"
#include "platform/quit_signals_internal.h"

namespace platform {
namespace {

volatile sig_atomic_t quitSignalled = 0;
volatile sig_atomic_t errorBoxShowing = 0;
bool quitReported = false;

// Helper programs in process groups of their own (ChildInput), which the terminal's Ctrl-C
// does not reach; a slot holds a process id or 0. Written by the main thread, read in the
// handler: lock-free atomics are safe in both.
constexpr int kChildSlots = 16;
std::atomic<int> childSlots[kChildSlots];
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnQuitSignal(int signal) {
    // An "ERROR" box runs a loop of its own, which reads no quit request, and the program ends
    // with status 1 once it is closed: a quit signal ends it there and then. A box comes only
    // after the window has been torn down (or was never switched), so nothing is left to undo.
    if (errorBoxShowing != 0) _exit(1);
    if (quitSignalled == 0) {
        quitSignalled = 1;
        return;
    }
    // The second: the helpers are asked to end, since nothing else would tell them (an encoder
    // closes its file, a capture part stops at its next frame); then the signal's own default
    // action, so whoever started us sees how we ended. It is blocked inside its handler and
    // delivered as the handler returns.
    for (std::atomic<int>& slot : childSlots) {
        if (const int pid = slot.load(); pid > 0) kill(pid, SIGTERM);
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

}  // namespace

void WatchQuitSignals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kQuitSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : kQuitSignals) {
        struct sigaction inherited = {};
        sigaction(signal, nullptr, &inherited);
        // Whoever ignored the hang-up for us (nohup) wants the show to outlive its terminal.
        if (signal == SIGHUP && inherited.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

bool QuitRequested() { return quitSignalled != 0; }

void SetErrorBoxShowing(bool showing) { errorBoxShowing = showing ? 1 : 0; }

bool TakeQuitRequest() {
    if (quitSignalled == 0 || quitReported) return false;
    quitReported = true;
    return true;
}

void RememberChild(int pid) {
    for (std::atomic<int>& slot : childSlots) {
        int empty = 0;
        if (slot.compare_exchange_strong(empty, pid)) return;
    }
}

void ForgetChild(int pid) {
    for (std::atomic<int>& slot : childSlots) {
        int held = pid;
        if (slot.compare_exchange_strong(held, 0)) return;
    }
}

}  // namespace platform
