// Encodes a stereo float signal (-1..1, kSampleRate) to a constant-bit-rate MP3 with libmp3lame.
#pragma once

#include <string>

#include "synth.h"

namespace forge {

// False on failure, after one line on stderr naming the file.
bool WriteMp3(const StereoBus& signal, int kbps, const std::string& path);

}  // namespace forge
