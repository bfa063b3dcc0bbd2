// The song as a list of notes on the music's own clock (music time 0 is when the show starts the
// stream, on the first frame of its intro routine). ComposeSong lays the sections over the show's
// timeline (demo/show_timeline.h): its flashes, beat windows and end.
#pragma once

#include <vector>

#include "demo/show_timeline.h"

namespace forge {

enum class Voice {
    // drums
    Kick,
    Snare,
    Clap,
    ClosedHat,
    OpenHat,
    Shaker,
    Crash,
    // effects
    Impact,
    Swell,
    Riser,
    // tones
    Bass,
    Pad,
    Lead,
    Arp,
};

struct Note {
    double start;   // music seconds
    double length;  // seconds the note is held (drums and effects: their sweep or tail)
    Voice voice;
    double pitch;     // MIDI note number (tones only)
    double velocity;  // 0..1
    double pan;       // -1 left .. 1 right
};

// Music seconds of a show time in milliseconds.
constexpr double MusicSec(double showMs) { return showMs / 1000.0 - kMusicStartMs / 1000.0; }

// One beat of the song: the period of the show's beat flashes.
constexpr double kBeatSec = kBeatPeriodMs / 1000.0;
// The song plays on for a while after the show's end (the closing scroll stops), into its fade;
// the show needs at least 312 s after the stream starts.
constexpr double kSongSec = MusicSec(kShowEndMs) + 13.0;

std::vector<Note> ComposeSong();

}  // namespace forge
