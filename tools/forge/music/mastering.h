// The measures and the limiter that master the forge's music. Loudness is integrated loudness
// after ITU-R BS.1770 (K-weighted mean square over 400 ms blocks every 100 ms, gated at -70 LUFS
// and again 10 LU below the level of the blocks that pass). True peak is the largest magnitude of
// the signal and of its band-limited curve at three points between each two samples (four times
// oversampled), as loudness meters read it. All work on a whole StereoBus at kSampleRate,
// single-threaded, so the same signal always gives the same result.
#pragma once

#include <cmath>

#include "music/synth.h"

namespace forge {

inline double DbToGain(double db) { return std::pow(10.0, db / 20.0); }
inline double GainToDb(double gain) { return 20.0 * std::log10(gain); }

// Integrated loudness in LUFS; -70 for silence or a signal shorter than one block.
double IntegratedLoudnessLufs(const StereoBus& signal);

// True peak over both channels, linear (1 is full scale).
double TruePeak(const StereoBus& signal);

struct LimiterSettings {
    double ceiling;       // linear true peak the output stays under
    double lookAheadSec;  // the gain starts to fall this long before a peak
    double releaseSec;    // time constant of the gain's recovery after it
};

// Lowers both channels together, smoothly and only around the peaks, so that the true peak stays
// under the ceiling. Offline: the look-ahead reads the future of the signal, nothing is delayed.
void LimitTruePeak(StereoBus& signal, const LimiterSettings& settings);

}  // namespace forge
