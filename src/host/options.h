// The command line. Without options the show behaves exactly as it always has: dialog, then
// fullscreen. Each option is documented in --help and the README.
#pragma once

#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/texture_filter.h"
#include "demo/show_timeline.h"
#include "host/capture/output_formats.h"
#include "host/frame_rate.h"
#include "platform/platform.h"

// Where --capture ends unless told: the closing scroll has stood still for two seconds.
inline constexpr std::int64_t kDefaultCaptureEndMs = kShowEndMs + 2000;

struct Options {
    std::optional<platform::VideoMode> mode;  // --mode: skips the dialog
    bool windowed = false;                    // --windowed
    std::string display;                      // --display: a monitor's number or name
    bool listModes = false;                   // --list-modes
    std::vector<std::int64_t> shotTimesMs;    // --shot: stills at these show times
    std::string outDir = ".";                 // --out: where stills go (absolute with --shot)
    std::string capturePath;                  // --capture: video file (absolute after parsing)
    std::int64_t fromMs = 0;  // --from: where the show starts; --from, --to: the part captured
    std::int64_t toMs = kDefaultCaptureEndMs;
    int width = 0;  // --size; 0 until given: 1024x768 for stills, 1280x720 for captures
    int height = 0;
    FrameRate rate;  // --fps: the fixed frame rate of stills, captures and --bench
    int jobs = 0;    // --jobs: processes of a capture; 0 until given (chosen then)
    int crf = 18;    // --crf: the capture's H.264 quality
    // --codec and --chroma, with --capture's name and --crf: the capture's format.
    std::string codec;
    int chroma = 0;
    OutputFormat captureFormat;
    // --supersample, --motion-blur, --shutter: the pictures of a still's or a capture's frame
    // (OffscreenSettings); 1 is off.
    int supersample = 1;
    int motionBlur = 1;
    // --filter: how textures are minified, in every run that draws.
    TextureFilter textureFilter = TextureFilter::Bilinear;
    int msaa = 0;  // --msaa: samples per pixel of the window or off-screen target (0: one)
    double shutter = 0.5;
    // --part K/N (or auto): the part of the capture this run renders; 0 of 0: all of it.
    int partNumber = 0;
    int partCount = 0;
    std::vector<std::string> joinPaths;  // --join OUT PART...: absolute after parsing
    // --part-frames FIRST,COUNT, --part-status FILE and --part-parent PID: how a capture starts
    // its part runs; not for users.
    std::int64_t partFirstFrame = -1;
    std::int64_t partFrameCount = 0;
    std::string partStatusPath;
    int partParentPid = 0;
    bool stats = false;  // --stats
    bool check = false;  // --check: look at every content file, play nothing
    bool bench = false;  // --bench: render times of every routine off screen, play nothing
};

// Parses "WxH" into width and height; false when the text is not a size.
bool ParseSizeOption(const std::string& text, int& width, int& height);

// Parses "WxH", "WxHxBPP", "WxH@HZ" or "WxHxBPP@HZ"; nothing when the text is not one of them.
// A depth or refresh rate left out is 0: any.
std::optional<platform::VideoMode> ParseModeOption(const std::string& text);

// Fills options from the command line, with the output paths made absolute. Returns an exit
// status when the program should end at once, with the message already printed: 0 after --help
// or --version, 2 after a bad option, 1 when a relative output path cannot be resolved (the
// working folder was removed).
std::optional<int> ParseOptions(int argc, char** argv, Options& options);
