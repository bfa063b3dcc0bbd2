// The time line the player shows for a moment after a key: the whole show as a bar along the
// foot of the picture, split at each scene routine's start, the frame's routine lit and a mark
// at its show time.
#pragma once

#include "demo/timeline.h"

// Draws the time line over the frame already drawn (one 2D pass); changes no show state.
void DrawTimeLine(const FrameState& frame);
