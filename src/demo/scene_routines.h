// The eleven scene routines of the timeline: the opening picture fading to white, nine views of
// the party hall with their own scenes and big-screen content, and the closing scroller.
// Routine 1 starts the music on its first frame.
#pragma once

#include <array>

#include "demo/timeline.h"

std::array<SceneRoutine, kSceneRoutineCount> AllSceneRoutines();

// The hall's big screen with the bound texture.
void DrawBigScreen();
// The big screen showing a 0.12-high window of the text picture, moving down over its routine
// (kBigScreenScrollMs).
void DrawScrollingBigScreen(float sceneMs);
// The closing scroller over the band, moving until the show's end (kFinalScrollMs) and then
// standing still.
void DrawFinalScroller(float sceneMs);

// Texture t of the top and bottom edges of the scrolling windows at sceneMs.
struct ScrollWindow {
    float top, bottom;
};
ScrollWindow BigScreenScrollWindow(float sceneMs);
ScrollWindow FinalScrollWindow(float sceneMs);
