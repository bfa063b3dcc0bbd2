// Renders the composed song to data/msx/msx.mp3: every note into its bus, the buses mixed with
// the kick's pumping side-chain, a shared reverb and an echo for the lead and arpeggio, then
// mastered to a set loudness under a true-peak ceiling (mastering.h). Two halves of the band
// render on two threads; each half always holds the same buses, so the sums, and the file, are
// the same on every run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "forge.h"
#include "music/instruments.h"
#include "music/mastering.h"
#include "music/score.h"
#include "music/space_effects.h"
#include "music/synth.h"
#include "writers/mp3_writer.h"

namespace forge {
namespace {

constexpr int kKbps = 160;

enum class Bus { Drums, Effects, Bass, Pad, Lead, Arp };

Bus BusOf(Voice voice) {
    switch (voice) {
        case Voice::Impact:
        case Voice::Swell:
        case Voice::Riser:
            return Bus::Effects;
        case Voice::Bass:
            return Bus::Bass;
        case Voice::Pad:
            return Bus::Pad;
        case Voice::Lead:
            return Bus::Lead;
        case Voice::Arp:
            return Bus::Arp;
        default:
            return Bus::Drums;
    }
}

double VoiceGain(Voice voice) {
    switch (voice) {
        case Voice::Kick:
            return 0.8;
        case Voice::Snare:
            return 0.5;
        case Voice::Clap:
            return 0.65;
        case Voice::ClosedHat:
            return 0.3;
        case Voice::OpenHat:
            return 0.22;
        case Voice::Shaker:
            return 0.22;
        case Voice::Crash:
            return 0.28;
        case Voice::Impact:
            return 0.9;
        case Voice::Swell:
            return 0.25;
        case Voice::Riser:
            return 0.4;
        case Voice::Bass:
            return 0.4;
        case Voice::Pad:
            return 0.42;
        case Voice::Lead:
            return 0.55;
        case Voice::Arp:
            return 0.42;
    }
    return 0;
}

// The pumping of a dance mix: chords and bass dip after every kick and swell back.
std::vector<float> DuckingCurve(const std::vector<Note>& notes, std::size_t samples) {
    std::vector<float> gain(samples, 1.0f);
    for (const Note& note : notes) {
        if (note.voice != Voice::Kick) continue;
        const std::size_t first = ToSample(note.start);
        for (std::size_t i = 0; i < ToSample(0.3) && first + i < samples; ++i) {
            const double t = double(i) / kSampleRate;
            const double dip = 0.6 * std::fmin(1.0, t / 0.004) * std::exp(-t / 0.1);
            gain[first + i] = std::min(gain[first + i], float(1.0 - dip));
        }
    }
    return gain;
}

void RenderBus(const std::vector<Note>& notes, Bus which, StereoBus& bus) {
    std::fill(bus.left.begin(), bus.left.end(), 0.0f);
    std::fill(bus.right.begin(), bus.right.end(), 0.0f);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (BusOf(notes[i].voice) != which) continue;
        Note note = notes[i];
        note.velocity *= VoiceGain(note.voice);
        const bool tone =
            which == Bus::Bass || which == Bus::Pad || which == Bus::Lead || which == Bus::Arp;
        if (tone) {
            RenderTone(note, i + 1, bus);
        } else {
            RenderDrum(note, i + 1, bus);
        }
    }
}

// Adds bus times gain (and times the ducking curve when given) into target.
void MixInto(StereoBus& target, const StereoBus& bus, double gain, const std::vector<float>* duck) {
    for (std::size_t i = 0; i < target.size(); ++i) {
        const float g = float(gain) * (duck ? (*duck)[i] : 1.0f);
        target.left[i] += bus.left[i] * g;
        target.right[i] += bus.right[i] * g;
    }
}

struct Half {
    StereoBus dry;
    StereoBus reverbSend;
    explicit Half(std::size_t samples) : dry(samples), reverbSend(samples) {}
};

// Drums, effects and bass: dry, with a little room on drums and much on the effects.
void RenderRhythmHalf(const std::vector<Note>& notes, const std::vector<float>& duck, Half& half) {
    StereoBus bus(half.dry.size());
    RenderBus(notes, Bus::Drums, bus);
    MixInto(half.dry, bus, 1.0, nullptr);
    MixInto(half.reverbSend, bus, 0.08, nullptr);
    RenderBus(notes, Bus::Effects, bus);
    MixInto(half.dry, bus, 1.0, nullptr);
    MixInto(half.reverbSend, bus, 0.45, nullptr);
    RenderBus(notes, Bus::Bass, bus);
    MixInto(half.dry, bus, 1.0, &duck);
}

// Pads, lead and arpeggio: ducked, echoed and sent to the room.
void RenderHarmonyHalf(const std::vector<Note>& notes, const std::vector<float>& duck, Half& half) {
    StereoBus bus(half.dry.size());
    StereoBus echo(half.dry.size());
    RenderBus(notes, Bus::Pad, bus);
    MixInto(half.dry, bus, 1.0, &duck);
    MixInto(half.reverbSend, bus, 0.35, nullptr);
    RenderBus(notes, Bus::Lead, bus);
    MixInto(half.dry, bus, 1.0, nullptr);
    MixInto(half.reverbSend, bus, 0.3, nullptr);
    MixInto(echo, bus, 0.35, nullptr);
    RenderBus(notes, Bus::Arp, bus);
    MixInto(half.dry, bus, 1.0, &duck);
    MixInto(half.reverbSend, bus, 0.2, nullptr);
    MixInto(echo, bus, 0.3, nullptr);
    ApplyPingPongDelay(echo, kBeatSec * 0.75, 0.4);
    MixInto(half.dry, echo, 1.0, nullptr);
    MixInto(half.reverbSend, echo, 0.3, nullptr);
}

// The master is made for the decoded file. kLoudnessLufs is the file's integrated loudness; LAME
// plays kMp3EncoderGainDb below its input, so the mix is mastered that much louder. The ceiling is
// the true peak of the signal handed to LAME; its quantisation noise lifts the decoded peaks by
// about 0.6 dB on this song, so the file peaks near -1.8 dBTP: under the -1 dBTP that keeps
// decoders and resamplers from clipping it.
constexpr double kLoudnessLufs = -15.0;
constexpr double kCeilingDbtp = -2.0;
constexpr double kLookAheadSec = 0.003, kReleaseSec = 0.08;

// Fades the very start (no click) and lets the last 8 s die away.
void Fade(StereoBus& mix) {
    const std::size_t fadeOut = ToSample(8.0), fadeIn = ToSample(0.02);
    for (std::size_t i = 0; i < mix.size(); ++i) {
        double fade = 1.0;
        if (i < fadeIn) fade = double(i) / fadeIn;
        if (mix.size() - i < fadeOut) fade = double(mix.size() - i) / fadeOut;
        mix.left[i] = float(mix.left[i] * fade);
        mix.right[i] = float(mix.right[i] * fade);
    }
}

// Brings the mix to the target loudness with its true peak under the ceiling: removes DC, then
// raises the mix and limits its peaks. Limiting takes a little loudness away, so the gain is
// corrected twice from the measured result (a fixed number of passes, so the result is the same
// on every run; the second correction is already below 0.01 dB).
StereoBus Master(StereoBus mix) {
    Svf dcL, dcR;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        mix.left[i] = float(dcL.High(mix.left[i], 25.0));
        mix.right[i] = float(dcR.High(mix.right[i], 25.0));
    }
    auto master = [&mix](double gainDb) {
        StereoBus out = mix;
        const float gain = float(DbToGain(gainDb));
        for (std::size_t i = 0; i < out.size(); ++i) {
            out.left[i] *= gain;
            out.right[i] *= gain;
        }
        LimitTruePeak(out, {DbToGain(kCeilingDbtp), kLookAheadSec, kReleaseSec});
        Fade(out);
        return out;
    };
    const double targetLufs = kLoudnessLufs - kMp3EncoderGainDb;
    double gainDb = targetLufs - IntegratedLoudnessLufs(mix);
    StereoBus out = master(gainDb);
    for (int correction = 0; correction < 2; ++correction) {
        gainDb += targetLufs - IntegratedLoudnessLufs(out);
        out = master(gainDb);
    }
    return out;
}

}  // namespace

bool ForgeMusic(const std::string& outDir) {
    const std::vector<Note> notes = ComposeSong();
    const std::size_t samples = ToSample(kSongSec);
    const std::vector<float> duck = DuckingCurve(notes, samples);

    Half rhythm(samples), harmony(samples);
    std::thread other([&] { RenderHarmonyHalf(notes, duck, harmony); });
    RenderRhythmHalf(notes, duck, rhythm);
    other.join();

    StereoBus& mix = rhythm.dry;
    MixInto(mix, harmony.dry, 1.0, nullptr);
    StereoBus& room = rhythm.reverbSend;
    MixInto(room, harmony.reverbSend, 1.0, nullptr);
    harmony = Half(0);
    std::thread right([&] { ApplyReverb(room.right, Side::Right, 0.8, 0.5); });
    ApplyReverb(room.left, Side::Left, 0.8, 0.5);
    right.join();
    MixInto(mix, room, 1.0, nullptr);
    return WriteMp3(Master(std::move(mix)), kKbps, outDir + "/msx/msx.mp3");
}

}  // namespace forge
