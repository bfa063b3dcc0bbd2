// Keeping and putting back the state an update changes.
#include "demo/update_state.h"

#include "demo/content.h"
#include "demo/demo_state.h"

// Copies the update state out of Demo and ScreenSequences by value and writes it back, so one
// saved state can be restored repeatedly. Both functions must cover the same fields.
ShowUpdateState SaveShowUpdateState() {
    ShowUpdateState state;
    state.clock = Demo.ShowClock;
    state.musicStarted = Demo.MusicStarted;
    state.beatAccumulators = Demo.BeatAccumulators;
    state.beatFlash = Demo.BeatFlash;
    // Only the play position is copied, matched by index, so ScreenSequences may hold no more
    // entries than kSequenceCount.
    for (std::size_t i = 0; i < ScreenSequences.size(); ++i) {
        state.sequences[i] = {ScreenSequences[i].playedMs, ScreenSequences[i].currentFrame};
    }
    return state;
}

void RestoreShowUpdateState(const ShowUpdateState& state) {
    Demo.ShowClock = state.clock;
    Demo.MusicStarted = state.musicStarted;
    Demo.BeatAccumulators = state.beatAccumulators;
    Demo.BeatFlash = state.beatFlash;
    for (std::size_t i = 0; i < ScreenSequences.size(); ++i) {
        ScreenSequences[i].playedMs = state.sequences[i].playedMs;
        ScreenSequences[i].currentFrame = state.sequences[i].currentFrame;
    }
}
