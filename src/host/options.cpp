// Command-line parsing with CLI11.
#include "host/options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <regex>

std::optional<platform::VideoMode> ParseModeOption(const std::string& text) {
    static const std::regex pattern(R"((\d{1,5})x(\d{1,5})(?:x(\d{1,2}))?(?:@(\d{1,3}))?)");
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) return std::nullopt;
    platform::VideoMode mode;
    mode.width = std::stoi(match[1]);
    mode.height = std::stoi(match[2]);
    mode.bitsPerPixel = match[3].matched ? std::stoi(match[3]) : 32;
    mode.refreshRate = match[4].matched ? std::stoi(match[4]) : 0;
    if (mode.width < 64 || mode.height < 64 || mode.width > 16384 || mode.height > 16384) {
        return std::nullopt;
    }
    return mode;
}

std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
    CLI::App app{"Partyplace: a real-time 3D show with music. Without options it asks for a "
                 "display mode and plays fullscreen; Escape ends it."};
    app.set_version_flag("--version", std::string("partyplace ") + PARTYPLACE_VERSION);

    std::string modeText;
    app.add_option("--mode", modeText,
                   "Play in this display mode and skip the mode dialog: WxH[xBPP][@HZ], "
                   "for example 1024x768 or 1280x1024x32@60");
    app.add_flag("--windowed", options.windowed,
                 "Play in a window of the mode's size instead of switching the display mode "
                 "(same picture and timing)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? 0 : 2;
    }
    if (!modeText.empty()) {
        options.mode = ParseModeOption(modeText);
        if (!options.mode) {
            std::fprintf(stderr, "partyplace: --mode: '%s' is not a mode like 1024x768 or "
                                 "1024x768x32@60\n", modeText.c_str());
            return 2;
        }
    }
    return std::nullopt;
}
