// The song as a list of notes on the music's own clock (music time 0 is when the show starts the
// stream, 3000 ms of show time). ComposeSong lays the sections over the show's timeline.
#pragma once

#include <vector>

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

// One beat of the song: the period of the show's beat flashes.
constexpr double kBeatSec = 0.370;
// The song's length; the show needs at least 312 s after the stream starts.
constexpr double kSongSec = 316.0;

std::vector<Note> ComposeSong();

}  // namespace forge
