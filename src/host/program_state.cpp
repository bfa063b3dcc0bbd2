// Storage for the program-wide values.
#include "host/program_state.h"

// Holds the shared globals; ComputeScreenScale must run after each change of DisplayMode, since
// ScreenScale does not follow by itself.
DisplayModeRecord DisplayMode;
ScreenScaleFactors ScreenScale;
std::string BaseDirectory;
platform::Music* MusicStream = nullptr;

void ComputeScreenScale() {
    ScreenScale.sx =
        static_cast<float>(static_cast<std::uint32_t>(DisplayMode.width)) * 0.0009765625f;
    ScreenScale.sy = static_cast<float>(static_cast<std::uint32_t>(DisplayMode.height)) / 768.0f;
}
