// Encodes a stereo float signal (-1..1, kSampleRate) to a constant-bit-rate MP3 with libmp3lame.
#pragma once

#include <string>

#include "music/synth.h"

namespace forge {

// What LAME does to the level at the settings WriteMp3 uses: the decoded file plays this much
// below the signal it was given (1 kHz tones from 0 to -60 dBFS decode 0.44 dB lower; the
// song's integrated loudness drops by about half a decibel).
constexpr double kMp3EncoderGainDb = -0.44;

// False on failure, after one line on stderr naming the file.
bool WriteMp3(const StereoBus& signal, int kbps, const std::string& path);

}  // namespace forge
