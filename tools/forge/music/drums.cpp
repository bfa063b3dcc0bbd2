// The synthesized drum kit and the effect hits: every sound is oscillators and noise shaped by
// pitch and level envelopes, no samples.
#include <cmath>

#include "music/instruments.h"

namespace forge {
namespace {

// Renders one drum or effect note by adding its samples to a stereo bus. RenderDrum creates the
// note's noise source and hands both to the function for its voice. That function keeps phases,
// envelopes and filters as locals and steps them sample by sample, so notes share nothing but the
// bus. Kick, Impact and the metal voices multiply their level by Ramp, a short linear rise from 0
// to 1 that avoids a click at the start.
double Ramp(std::size_t i, std::size_t length) { return i < length ? double(i) / length : 1.0; }

// Kick: a sine swept from a click down to its body note, slightly saturated.
void Kick(const Note& n, Noise& noise, StereoBus& bus) {
    // The hit lasts a fixed half second; the note's own length and pitch are not read.
    const std::size_t first = ToSample(n.start), count = ToSample(0.5), attack = ToSample(0.0015);
    const double gainL = PanLeft(n.pan), gainR = PanRight(n.pan);
    Decay body(0.26), drop(0.028, 130), snap(0.004, 40), click(0.002, 0.25);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The phase counts cycles, so adding frequency over sample rate keeps the sine continuous
        // while its pitch falls. As the two envelopes fade, the pitch settles at 46 Hz.
        phase += (46.0 + drop.Next() + snap.Next()) / kSampleRate;
        const double tone = std::sin(2 * kPi * phase) * body.Next() * Ramp(i, attack);
        // Velocity is applied after the tanh, so a softer hit is quieter but just as saturated. An
        // input of 1 gives tanh(1.6), about 0.92.
        const double v = std::tanh((tone + noise.Next() * click.Next()) * 1.6) * n.velocity;
        bus.Add(first + i, v * gainL, v * gainR);
    }
}

// Snare: a short falling sine for the body and band-passed noise for the rattle. The rattle starts
// louder and decays more slowly (0.11 against 0.05), so the tail is nearly all noise.
void Snare(const Note& n, Noise& noise, StereoBus& bus) {
    const std::size_t first = ToSample(n.start), count = ToSample(0.35);
    const double gainL = PanLeft(n.pan), gainR = PanRight(n.pan);
    Svf filter;
    Decay toneLevel(0.05, 0.55), rattleLevel(0.11, 1.1), drop(0.01, 60);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        phase += (175.0 + drop.Next()) / kSampleRate;
        const double tone = std::sin(2 * kPi * phase) * toneLevel.Next();
        const double rattle = filter.Band(noise.Next(), 4200, 0.2) * rattleLevel.Next();
        const double v = (tone + rattle) * n.velocity;
        bus.Add(first + i, v * gainL, v * gainR);
    }
}

// Clap: three fast bursts of band-passed noise and a short tail, the sound of a crowd's hands.
void Clap(const Note& n, Noise& noise, StereoBus& bus) {
    const std::size_t first = ToSample(n.start), count = ToSample(0.3);
    const std::size_t bursts[3] = {0, ToSample(0.010), ToSample(0.021)}, tail = ToSample(0.028);
    Decay burstLevel[3] = {Decay(0.005), Decay(0.005), Decay(0.005)};
    Decay tailLevel(0.09, 0.7);
    Svf filterL, filterR;
    for (std::size_t i = 0; i < count; ++i) {
        double env = 0;
        for (int b = 0; b < 3; ++b) {
            // A burst's envelope is first stepped when its offset is reached, so it begins there
            // at its start level, while the earlier bursts go on fading and add to it.
            if (i >= bursts[b]) env += burstLevel[b].Next();
        }
        if (i >= tail) env += tailLevel.Next();
        const double level = env * 1.6 * n.velocity;
        // Separate noise and slightly different band centres make the two sides differ, which
        // gives the clap its width. The note's pan is not used.
        bus.Add(first + i, filterL.Band(noise.Next(), 1250, 0.35) * level,
                filterR.Band(noise.Next(), 1350, 0.35) * level);
    }
}

// Hats, shaker and crash: high-passed noise mixed with a cluster of detuned square partials for
// the metal.
void Metal(const Note& n, Noise& noise, StereoBus& bus, double decay, double lengthSec,
           double cutoff, double metal) {
    // These are not multiples of one base, so together they clang rather than sound a note. Scaled
    // by 2.7 they run from about 554 to 2160 Hz, below every cutoff RenderDrum passes, so mainly
    // their overtones get through.
    static const double kPartials[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    const std::size_t first = ToSample(n.start), count = ToSample(lengthSec),
                      attack = ToSample(0.0008);
    // A centred pan gives about 0.707 per side; the factor 1.41 brings that back to nearly 1.
    const double gainL = PanLeft(n.pan) * 1.41, gainR = PanRight(n.pan) * 1.41;
    Svf filterL, filterR;
    Decay level(decay, n.velocity);
    // Staggered starting phases keep the six squares from all switching together at the onset.
    double phases[6] = {0.1, 0.3, 0.5, 0.7, 0.2, 0.9};
    for (std::size_t i = 0; i < count; ++i) {
        double ring = 0;
        for (int p = 0; p < 6; ++p) {
            phases[p] += kPartials[p] * 2.7 / kSampleRate;
            if (phases[p] >= 1.0) phases[p] -= 1.0;
            ring += phases[p] < 0.5 ? 1.0 : -1.0;
        }
        // Dividing by the number of partials keeps the ring within -metal..metal. The shaker
        // passes 0 and is left with noise alone.
        ring *= metal / 6.0;
        const double env = level.Next() * Ramp(i, attack);
        bus.Add(first + i, filterL.High(noise.Next() + ring, cutoff, 0.1) * env * gainL,
                filterR.High(noise.Next() + ring, cutoff, 0.1) * env * gainR);
    }
}

// Impact for the show's flashes: a deep boom falling in pitch, a noise blast and a crash.
void Impact(const Note& n, Noise& noise, StereoBus& bus) {
    const std::size_t first = ToSample(n.start), count = ToSample(2.5), attack = ToSample(0.002);
    Svf blast;
    Decay boomLevel(0.7), drop(0.12, 70), blastLevel(0.35), blastSweep(0.15, 5000);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        phase += (32.0 + drop.Next()) / kSampleRate;
        const double boom = std::sin(2 * kPi * phase) * boomLevel.Next() * Ramp(i, attack);
        // The cutoff sinks towards 300 Hz as the sweep decays, so the blast opens bright and
        // darkens into a rumble.
        const double burst =
            blast.Low(noise.Next(), 300 + blastSweep.Next(), 0.1) * blastLevel.Next();
        const double v = std::tanh((boom * 1.1 + burst * 0.8) * 1.3) * n.velocity;
        // Both sides get the same value: the impact sits in the centre, whatever the note's pan.
        bus.Add(first + i, v, v);
    }
}

// Swell: noise that rises over its length into the next hit (a reversed cymbal).
void Swell(const Note& n, Noise& noise, StereoBus& bus) {
    // The length comes from the note, as the swell has to end on the hit it announces: ComposeSong
    // starts it three beats before a flash and makes it three beats long.
    const std::size_t first = ToSample(n.start), count = ToSample(n.length);
    Svf filterL, filterR;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = double(i) / count;
        // The cube holds the level back until late: halfway through it is 0.125 of the velocity,
        // at nine tenths 0.729.
        const double env = x * x * x * n.velocity;
        const double cutoff = 2500 + 7000 * x;
        bus.Add(first + i, filterL.High(noise.Next(), cutoff) * env,
                filterR.High(noise.Next(), cutoff) * env);
    }
}

// Riser: band-passed noise sweeping up with a rising tone under it, the build before a drop.
void Riser(const Note& n, Noise& noise, StereoBus& bus) {
    const std::size_t first = ToSample(n.start), count = ToSample(n.length);
    Svf filterL, filterR;
    SawOsc tone;
    double cutoff = 300;
    // A constant factor per sample sweeps evenly in octaves: count steps multiply the cutoff by
    // 30, from 300 to 9000 Hz.
    const double cutoffStep = std::pow(30.0, 1.0 / count);
    double pitch = MidiHz(57);
    const double pitchStep = std::pow(4.0, 1.0 / count);  // two octaves up
    for (std::size_t i = 0; i < count; ++i) {
        const double x = double(i) / count;
        const double env = x * x * n.velocity;
        const double t = tone.Next(pitch) * 0.12;
        // The tone is the same on both sides and stays centred, while separate noise and a 5%
        // higher band on the right spread the sweep around it.
        bus.Add(first + i, (filterL.Band(noise.Next(), cutoff, 0.5) + t) * env,
                (filterR.Band(noise.Next(), cutoff * 1.05, 0.5) + t) * env);
        cutoff *= cutoffStep;
        pitch *= pitchStep;
    }
}

}  // namespace

// The noise is created afresh from the seed on each call, so a note sounds the same whatever was
// rendered before it, and the two render threads share no generator.
void RenderDrum(const Note& note, std::uint64_t seed, StereoBus& bus) {
    Noise noise(seed);
    switch (note.voice) {
        case Voice::Kick:
            Kick(note, noise, bus);
            break;
        case Voice::Snare:
            Snare(note, noise, bus);
            break;
        case Voice::Clap:
            Clap(note, noise, bus);
            break;
        case Voice::ClosedHat:
            // The arguments after the bus are decay, length, cutoff and metal. In these calls the
            // length is 3.75 to 6.7 times the decay, so the level has mostly faded where the loop
            // stops; raising a decay alone would cut the hit off audibly.
            Metal(note, noise, bus, 0.025, 0.15, 7500, 0.25);
            break;
        case Voice::OpenHat:
            Metal(note, noise, bus, 0.16, 0.6, 6500, 0.3);
            break;
        case Voice::Shaker:
            Metal(note, noise, bus, 0.012, 0.08, 9000, 0.0);
            break;
        case Voice::Crash:
            Metal(note, noise, bus, 0.75, 3.0, 3500, 0.6);
            break;
        case Voice::Impact:
            Impact(note, noise, bus);
            break;
        case Voice::Swell:
            Swell(note, noise, bus);
            break;
        case Voice::Riser:
            Riser(note, noise, bus);
            break;
        // Tonal voices add nothing here; RenderBus sends those to RenderTone.
        default:
            break;
    }
}

}  // namespace forge
