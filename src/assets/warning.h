// One-line warnings about content, tagged by subsystem and naming the file:
//   warning: texture: data/2d/scroll.jpg: missing
// They go to stderr unless a sink is installed (tests and --check collect them instead).
#pragma once

#include <functional>
#include <string>

struct Warning {
    std::string subsystem;  // "texture", "scene", "camera", "sequence", "music", ...
    std::string file;       // the file as the program named it
    std::string reason;
};

void Warn(const std::string& subsystem, const std::string& file, const std::string& reason);

// Replaces where warnings go; an empty function restores stderr. Returns the previous sink.
using WarningSink = std::function<void(const Warning&)>;
WarningSink SetWarningSink(WarningSink sink);
