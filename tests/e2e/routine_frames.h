// What a show run with --stats says of its routines, read back by the window tests.
#pragma once

#include <regex>
#include <string>

#include "demo/show_timeline.h"

// Frames drawn in a routine, from the --stats table; -1 when the table is missing.
inline int RoutineFrames(const std::string& output, int routine) {
    std::smatch match;
    const std::regex row("stats:\\s+" + std::to_string(routine) + "\\s+" +
                         std::to_string(SceneStartTimes[routine]) + "\\s+(\\d+)\\s");
    if (!std::regex_search(output, match, row)) return -1;
    return std::stoi(match[1]);
}
