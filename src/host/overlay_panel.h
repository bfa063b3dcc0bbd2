// The panel under the player's overlays (the time line, the frame-time graph).
#pragma once

#include "demo/pass_2d.h"

// Darkens (x1, y1)-(x2, y2) of the picture, so that what is drawn on it reads over a white flash
// as over black, and leaves the pass untextured, blending its white quads by their alpha.
void DarkenOverlayPanel(Pass2D& pass, float x1, float y1, float x2, float y2);
