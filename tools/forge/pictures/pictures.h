// The show's 2D pictures, each drawn by one function. Sizes and the on-screen rectangles they are
// drawn for are noted with each; ForgePictures writes them all under 2d/.
#pragma once

#include <string>

#include "pictures/canvas.h"
#include "rgb_image.h"

namespace forge {

// Shared look: the night-sky gradient with a glowing horizon and a perspective grid floor,
// drawn over a layout of width x height view units.
void DrawPartyBackdrop(Canvas& canvas, double width, double height, double horizonY);

// Dialog banner, 400 x 200.
RgbImage DrawSetupBanner();

// Loading screen: the 1024 x 768 background and the 96 x 96 gauge drawn for (464, 321) on it.
// Both draw the same art, so a gauge sits in the background without a seam.
RgbImage DrawLoaderBackground();
RgbImage DrawProgressGauge(int percent);
// The opening picture: the loading screen at 100 %, a 1024 x 768 layout stored at 1024 x 1024
// and shown squeezed over the 1024 x 668 band.
RgbImage DrawOpeningPicture();

// The party's welcome screen for the 4:3 big screen, 512 x 512.
RgbImage DrawIntroScreen();

// The tall text pictures: crowd messages for the big screen (512 x 4096) and the closing credits
// for the band (1024 x 4096). Both wrap: the picture's bottom flows into its top.
RgbImage DrawBigScreenMessages();
RgbImage DrawClosingScroll();

// A title picture and its mask (white keeps the frame, black cuts it out), drawn for a screen
// rectangle of rectWidth x rectHeight pixels on a 1024 x 768 screen and stored at texWidth x
// texHeight.
struct TitlePair {
    RgbImage picture;
    RgbImage mask;
};
TitlePair DrawShowTitle(int rectWidth, int rectHeight);
TitlePair DrawCreditLine(const std::string& role, const std::string& name, int rectWidth,
                         int rectHeight);

}  // namespace forge
