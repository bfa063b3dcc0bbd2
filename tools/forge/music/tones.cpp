// The tonal instruments: a filtered saw bass, a detuned saw pad, a square-and-saw lead and a
// plucked saw arpeggio. Each note gets its own oscillators, envelope and filter.
#include <cmath>

#include "music/instruments.h"

namespace forge {
namespace {

void Bass(const Note& n, StereoBus& bus) {
    const double release = 0.03;
    // The tail runs six release time constants past the gate, 0.18 s, by which point the level is
    // about 0.25% of what it was when the note ended, so the cut is not heard.
    const std::size_t first = ToSample(n.start), count = ToSample(n.length + release * 6);
    SawOsc a(0.0), b(0.37);
    SineOsc sub;
    Svf filter;
    Adsr env(n.length, 0.003, 0.12, 0.75, release);
    // Velocity brightens the note as well as raising its level: at velocity 1 the cutoff falls
    // from 2060 Hz towards 160 Hz, at 0.5 from 1110 Hz.
    Decay sweep(0.07, 1900 * n.velocity);
    const double hz = MidiHz(n.pitch);
    for (std::size_t i = 0; i < count; ++i) {
        const double saw = 0.5 * (a.Next(hz * 1.0035) + b.Next(hz * 0.9965));
        // The sine an octave below joins after the filter, so the closing cutoff does not thin the
        // low end.
        const double body =
            filter.Low(saw, 160 + sweep.Next(), 0.45) * 0.9 + sub.Next(hz * 0.5) * 0.4;
        const double v = body * env.Next() * n.velocity;
        bus.Add(first + i, v, v);
    }
}

void Pad(const Note& n, std::uint64_t seed, StereoBus& bus) {
    const double attack = 0.35, release = 0.7;
    const std::size_t first = ToSample(n.start), count = ToSample(n.length + release * 4);
    // Three detuned saws spread across the stereo field, started at seed-picked phases.
    SawOsc osc[3] = {SawOsc(double(seed % 97) / 97), SawOsc(double(seed % 89) / 89),
                     SawOsc(double(seed % 83) / 83)};
    const double detune[3] = {0.994, 1.0, 1.006};
    double gainL[3], gainR[3];
    for (int k = 0; k < 3; ++k) {
        // For a centred note the saws sit at -0.35, 0 and 0.35, flattest on the left and sharpest
        // on the right.
        const double pan = n.pan + (k - 1) * 0.35;
        gainL[k] = PanLeft(pan) * 0.33;
        gainR[k] = PanRight(pan) * 0.33;
    }
    Svf filterL, filterR;
    // A note shorter than the 0.35 s attack releases from wherever the rise stopped, about half
    // level for 0.175 s.
    Adsr env(n.length, attack, 0.6, 0.8, release);
    const double hz = MidiHz(n.pitch);
    const std::size_t opening = ToSample(1.2);
    for (std::size_t i = 0; i < count; ++i) {
        double l = 0, r = 0;
        for (int k = 0; k < 3; ++k) {
            const double s = osc[k].Next(hz * detune[k]);
            l += s * gainL[k];
            r += s * gainR[k];
        }
        // The filter opens slowly as the chord swells.
        const double cutoff = 900 + 1600 * (i < opening ? double(i) / opening : 1.0);
        // Called once per sample and shared by both sides, since a second Next() would run the
        // envelope at double speed.
        const double level = env.Next() * n.velocity;
        bus.Add(first + i, filterL.Low(l, cutoff, 0.15) * level,
                filterR.Low(r, cutoff, 0.15) * level);
    }
}

void Lead(const Note& n, StereoBus& bus) {
    const double release = 0.12;
    const std::size_t first = ToSample(n.start), count = ToSample(n.length + release * 6);
    const double gainL = PanLeft(n.pan) * 0.5, gainR = PanRight(n.pan) * 0.5;
    SquareOsc square;
    SawOsc saw(0.5);
    SineOsc wobble;
    Svf filter;
    Adsr env(n.length, 0.008, 0.25, 0.7, release);
    Decay sweep(0.18, 3500);
    const double hz = MidiHz(n.pitch);
    const std::size_t settle = ToSample(0.15), fadeIn = ToSample(0.2);
    for (std::size_t i = 0; i < count; ++i) {
        // Vibrato fades in after the note has settled.
        const double depth = i < settle ? 0.0 : std::fmin(1.0, double(i - settle) / fadeIn);
        // Depth is zero for 0.15 s, half at 0.25 s and full from 0.35 s, where the pitch swings
        // 0.4% either way. The wobble itself runs from the first sample.
        const double vibrato = 1.0 + 0.004 * wobble.Next(5.5) * depth;
        const double raw =
            square.Next(hz * vibrato, 0.42) * 0.5 + saw.Next(hz * vibrato * 1.003) * 0.5;
        const double v = filter.Low(raw, 1800 + sweep.Next(), 0.25) * env.Next() * n.velocity;
        bus.Add(first + i, v * gainL, v * gainR);
    }
}

// A pluck of fixed size: n.length is ignored, and the note stops after 0.45 s, about 3.5 decay
// constants, with the level near 3% of its start.
void Arp(const Note& n, StereoBus& bus) {
    const std::size_t first = ToSample(n.start), count = ToSample(0.45);
    const double gainL = PanLeft(n.pan) * 0.45, gainR = PanRight(n.pan) * 0.45;
    SawOsc saw;
    Svf filter;
    Decay level(0.13, n.velocity), sweep(0.05, 4200);
    const double hz = MidiHz(n.pitch);
    const std::size_t attack = ToSample(0.002);
    for (std::size_t i = 0; i < count; ++i) {
        // Decay starts at its peak, so this 2 ms ramp (88 samples) softens the onset.
        const double rise = i < attack ? double(i) / attack : 1.0;
        const double v = filter.Low(saw.Next(hz), 500 + sweep.Next(), 0.35) * level.Next() * rise;
        bus.Add(first + i, v * gainL, v * gainR);
    }
}

}  // namespace

// Adds into the bus, so overlapping notes mix. Only Pad uses the seed; drum and effect voices
// reach the default and add nothing.
void RenderTone(const Note& note, std::uint64_t seed, StereoBus& bus) {
    switch (note.voice) {
        case Voice::Bass:
            Bass(note, bus);
            break;
        case Voice::Pad:
            Pad(note, seed, bus);
            break;
        case Voice::Lead:
            Lead(note, bus);
            break;
        case Voice::Arp:
            Arp(note, bus);
            break;
        default:
            break;
    }
}

}  // namespace forge
