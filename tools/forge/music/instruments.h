// Renders one note of the song into a bus: the drum kit and effects (drums.cpp) and the tonal
// instruments (tones.cpp). seed picks the note's own noise, so each hit is alike but not
// identical, the same on every run.
#pragma once

#include <cstdint>

#include "music/score.h"
#include "music/synth.h"

namespace forge {

void RenderDrum(const Note& note, std::uint64_t seed, StereoBus& bus);
void RenderTone(const Note& note, std::uint64_t seed, StereoBus& bus);

// Equal-power pan gains.
inline double PanLeft(double pan) { return std::cos((pan + 1.0) * kPi / 4.0); }
inline double PanRight(double pan) { return std::sin((pan + 1.0) * kPi / 4.0); }

}  // namespace forge
