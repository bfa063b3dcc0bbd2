// The command line. Without options the show behaves exactly as it always has: dialog, then
// fullscreen. Each option is documented in --help and the README.
#pragma once

#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct Options {
    std::optional<platform::VideoMode> mode;  // --mode: skips the dialog
    bool windowed = false;                    // --windowed
    std::vector<std::int64_t> shotTimesMs;    // --shot: stills at these show times
    std::string outDir = ".";                 // --out: where stills go (absolute after parsing)
    int width = 1024;                         // --size, for stills
    int height = 768;
    int fps = 60;  // --fps: the fixed frame rate of stills
};

// Parses "WxH" into width and height; false when the text is not a size.
bool ParseSizeOption(const std::string& text, int& width, int& height);

// Parses "WxH", "WxHxBPP", "WxH@HZ" or "WxHxBPP@HZ"; nothing when the text is not one of them.
std::optional<platform::VideoMode> ParseModeOption(const std::string& text);

// Fills options from the command line. Returns an exit status when the program should end at
// once (0 after --help or --version, 2 after a bad option, with the message already printed).
std::optional<int> ParseOptions(int argc, char** argv, Options& options);
