// The music's room: a Freeverb-style reverb and a ping-pong echo, each run over a whole send bus
// in place (input in, wet signal out).
#pragma once

#include <vector>

#include "music/synth.h"

namespace forge {

// One side of the reverb, in place; the right side's delays are longer, which widens the room.
// The sides share nothing, so they may run on two threads.
enum class Side { Left, Right };
void ApplyReverb(std::vector<float>& channel, Side side, double roomSize, double damping);
// delaySec between repeats, each repeat crossing to the other side at feedback times the level.
void ApplyPingPongDelay(StereoBus& bus, double delaySec, double feedback);

}  // namespace forge
