// The loading screen: a still background with a progress picture over it, drawn straight onto
// the window (not through the show's GL state) once at set-up and then whenever a progress step
// brings another picture (21 times in the show's 440 steps); a step whose picture is already on
// the window draws nothing. Only a window that someone sees gets a loading screen: off-screen
// runs never begin it.
// Lifecycle: BeginLoadingScreen after the GL context is current, one AdvanceLoadingScreen per
// picture-sequence frame loaded (440 in the show), EndLoadingScreen when sequences, scenes and
// camera routes are in: LoadContentShowingProgress hands both to LoadContent as its hooks.
// Advancing without a begun screen only counts the step (Host.ProgressCount); ending it leaves
// the window alone.
// Pictures are read relative to the working directory the program was started in.
#pragma once

#include <cstdint>
#include <string>

#include "demo/demo_state.h"
#include "demo/show_timeline.h"

constexpr int kProgressTotal = SequenceFrameTotal();  // the frames of the four sequences
constexpr int kProgressPictureCount = 21;  // data/2d/prct0.jpg, prct2.jpg, ... prct40.jpg

// The pictures and the sizes they are drawn for; each has 3 bytes (red, green, blue) a pixel.
inline constexpr const char* kLoadingBackgroundPath = "data/2d/loader_back.jpg";
constexpr int kLoadingBackgroundWidth = 1024;
constexpr int kLoadingBackgroundHeight = 768;
constexpr int kProgressPictureSize = 96;
// "data/2d/prct<2 * index>.jpg" for index 0 to 20.
std::string ProgressPicturePath(int index);

// Loads the pictures, draws the background over the surface and waits pauseMs.
void BeginLoadingScreen(int pauseMs = 1000);
// Draws the progress picture for Host.ProgressCount unless it is the one drawn last, then counts
// the step.
void AdvanceLoadingScreen();
// Frees the pictures and, when the screen was begun, leaves the window black until the show
// draws.
void EndLoadingScreen();

// Loads all content (LoadContent) with the loading screen following it: a step per sequence
// frame, its end before the last pictures. Draws only when BeginLoadingScreen came first.
void LoadContentShowingProgress();

// A rectangle in window pixels, top-left origin.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where the progress picture goes: (464, 321) sized 96 x 96 in the 1024 x 768 layout, each
// product of float factor and constant truncated toward zero.
PixelRect ProgressRect(const ScreenScaleFactors& scale);
// The progress picture for a step count: count * 21 / 440, held at 20 past the last step.
int ProgressPictureIndex(std::int32_t count);
