// The time line the player shows for a moment after a key: the whole show as a bar along the
// foot of the picture, split at each scene routine's start, the frame's routine lit and a mark
// at its show time; above it the show time and the show's length ("1:23 / 5:06"), and the
// routine's number (as --stats counts them) over its part of the bar.
#pragma once

#include <string>

#include "demo/timeline.h"

// A show time as minutes and whole seconds, "m:ss" (the seconds cut, as a player's clock counts).
std::string ShowTimeText(float showMs);

// Draws the time line over the frame already drawn (one 2D pass); changes no show state.
void DrawTimeLine(const FrameState& frame);
