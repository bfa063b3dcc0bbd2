// The program-wide values that every part of the show reads: the chosen display mode, the
// scale from the 1024x768 layout to it, the program's folder and the music stream.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// All four are 0 until a mode is chosen. Width and height enter arithmetic as unsigned values.
struct DisplayModeRecord {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;
    std::int32_t refreshRate = 0;
};

// sx = width / 1024, sy = height / 768: all 2D layout is authored for 1024x768 and multiplied by
// these; pixel positions are truncated toward zero.
struct ScreenScaleFactors {
    float sx = 0.0f;
    float sy = 0.0f;
};

extern DisplayModeRecord DisplayMode;
extern ScreenScaleFactors ScreenScale;
extern std::string BaseDirectory;     // the program's folder, ending with its separator
extern platform::Music* MusicStream;  // null when the file or the sound device is missing

// The music, opened in the folder the program was started in, before the mode dialog.
inline constexpr const char* kMusicPath = "data/msx/msx.mp3";

// Derives ScreenScale from DisplayMode: sx by multiplying with 1/1024, sy by dividing by 768.
void ComputeScreenScale();
