// All that an update (UpdateFrame) changes and a later frame reads: the clock, the music's start,
// the beats and their flash, the play positions of the picture sequences. An off-screen run keeps
// it before the sub-frames of a blurred frame and puts it back after them, so that the frame
// itself, and every frame after it, is updated from exactly the state a plain run has.
#pragma once

#include <array>
#include <cstdint>

#include "demo/demo_clock.h"
#include "demo/overlays.h"
#include "demo/show_timeline.h"

struct SequencePosition {
    float playedMs = 0.0f;
    std::int32_t currentFrame = 0;
};

struct ShowUpdateState {
    DemoClock clock;
    bool musicStarted = false;
    std::array<float, kBeatWindowCount> beatAccumulators{};
    Flash beatFlash;
    std::array<SequencePosition, kSequenceCount> sequences{};
};

ShowUpdateState SaveShowUpdateState();
// Only where no music plays: the music's start is put back as a flag; the stream is not touched.
void RestoreShowUpdateState(const ShowUpdateState& state);
