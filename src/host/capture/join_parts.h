// --join OUT PART...: the parts that --part made on any machines, checked to be one whole
// capture and joined without re-encoding by ffmpeg's concat demuxer, with the music added as a
// capture adds it (finish_capture.h). The parts are only read: whatever happens, they stay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/capture/part_record.h"

// A file given as a part: its record (nothing when it has none) and the frames a player
// decodes from it.
struct PartFile {
    std::string path;
    std::optional<PartRecord> record;
    std::int64_t playableFrames = 0;
};

// Whether the files are every part of one capture, each once and whole, without a gap or an
// overlap between them. Empty when they are, with order holding their indices in the order of
// their frames; otherwise one line that names the part at fault.
std::string CheckParts(const std::vector<PartFile>& parts, std::vector<std::size_t>& order);

// paths: OUT, then the parts in any order. Returns the exit status: 1 when the parts do not
// make one capture (said in one line) or the join fails, 2 when OUT is one of the parts.
int JoinParts(const std::vector<std::string>& paths);
