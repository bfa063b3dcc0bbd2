// The show's content: every picture, picture sequence, scene and camera route, loaded once in a
// fixed order before the first frame; the light; the routine table; and the clock's start.
#pragma once

void LoadContent();
void SetUpLighting();
