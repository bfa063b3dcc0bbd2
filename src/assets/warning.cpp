// Routes content warnings to stderr or to an installed sink.
#include "assets/warning.h"

#include <cstdio>
#include <utility>

namespace {
WarningSink currentSink;
}

void Warn(const std::string& subsystem, const std::string& file, const std::string& reason) {
    if (currentSink) {
        currentSink(Warning{subsystem, file, reason});
        return;
    }
    std::fprintf(stderr, "warning: %s: %s: %s\n", subsystem.c_str(), file.c_str(), reason.c_str());
}

WarningSink SetWarningSink(WarningSink sink) {
    std::swap(sink, currentSink);
    return sink;
}
