// The song, composed against the show's timeline. Music time is show time less the music's start
// (MusicSec). Each stretch of the show gets its own section: a calm intro, a full groove inside
// every window of beat flashes, breaks between them, and a calm outro under the closing scroller.
// A section keeps a grid of the show's beat anchored on the flash it contains, so its hits fall
// on a downbeat.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "music/score.h"

namespace forge {
namespace {

constexpr double kStepSec = kBeatSec / 4;  // one sixteenth

// The centre of the show's flash i, in music seconds.
double Flash(int i) { return MusicSec(FlashCentreTimes[i]); }

// The first flash centre strictly inside (from, to), in music seconds, or otherwise.
double FirstFlashIn(double from, double to, double otherwise) {
    for (int i = 0; i < kFlashCount; ++i) {
        if (Flash(i) > from && Flash(i) < to) return Flash(i);
    }
    return otherwise;
}

// The four-bar progression Am F C G: bass roots, pad voicings and arpeggio tones.
constexpr int kRoot[4] = {45, 41, 48, 43};
constexpr int kPadChord[4][4] = {
    {57, 60, 64, 69}, {53, 57, 60, 65}, {55, 60, 64, 67}, {55, 59, 62, 67}};
constexpr int kArpTones[4][4] = {
    {69, 72, 76, 81}, {65, 69, 72, 77}, {67, 72, 76, 79}, {67, 71, 74, 79}};

// Lead motifs: per bar of a four-bar phrase, notes as (eighth slot, MIDI note, eighths held).
struct MotifNote {
    int slot, pitch, length;
};
struct MotifBar {
    MotifNote notes[6];
    int count;
};
constexpr MotifBar kMotifA[4] = {
    {{{0, 76, 2}, {2, 76, 1}, {3, 74, 1}, {4, 72, 2}, {6, 69, 2}}, 5},
    {{{0, 72, 2}, {2, 72, 1}, {3, 74, 1}, {4, 76, 2}, {6, 72, 2}}, 5},
    {{{0, 79, 2}, {2, 79, 1}, {3, 77, 1}, {4, 76, 2}, {6, 74, 1}, {7, 72, 1}}, 6},
    {{{0, 74, 3}, {3, 71, 1}, {4, 74, 4}}, 3},
};
constexpr MotifBar kMotifB[4] = {
    {{{0, 81, 2}, {2, 79, 1}, {3, 76, 1}, {4, 72, 2}, {6, 76, 2}}, 5},
    {{{0, 77, 2}, {2, 76, 1}, {3, 72, 1}, {4, 69, 2}, {6, 72, 2}}, 5},
    {{{0, 79, 2}, {2, 76, 1}, {3, 72, 1}, {4, 76, 1}, {5, 79, 1}, {6, 84, 2}}, 6},
    {{{0, 83, 3}, {3, 81, 1}, {4, 79, 2}, {6, 74, 2}}, 4},
};

long FloorDiv(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int Mod(long a, int b) { return int(((a % b) + b) % b); }

// A small fixed jitter per step so repeated hits are not machine-identical.
double Jitter(long step, int salt) {
    std::uint64_t h = std::uint64_t(step * 2654435761u) ^ std::uint64_t(salt * 40503u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h % 1000) / 1000.0 - 0.5;  // -0.5 .. 0.5
}

// A stretch of the song with its beat grid: sixteenth s lies at anchor + s * kStepSec.
struct Section {
    double start, end, anchor;

    long FirstStep() const { return long(std::ceil((start - anchor) / kStepSec - 1e-9)); }
    long EndStep() const { return long(std::ceil((end - anchor) / kStepSec - 1e-9)); }
    double Time(long step) const { return anchor + step * kStepSec; }
};

struct Song {
    std::vector<Note> notes;

    void Add(double start, double length, Voice voice, double pitch, double velocity,
             double pan = 0) {
        if (start < 0) {
            length += start;
            start = 0;
        }
        if (length > 0 && start < kSongSec)
            notes.push_back({start, length, voice, pitch, velocity, pan});
    }
};

struct GrooveStyle {
    bool rollingBass;
    bool openHats;
    int leadFrom;  // first bar (from the anchor) with lead; a large value for none
    bool leadStartsWithB;
};

void AddPads(Song& song, const Section& s, int barsPerChord, double velocity) {
    for (long bar = FloorDiv(s.FirstStep(), 16); bar * 16 < s.EndStep(); ++bar) {
        if (Mod(bar, barsPerChord) != 0 && bar * 16 >= s.FirstStep()) continue;
        const int chord = Mod(FloorDiv(bar, barsPerChord), 4);
        const double start = std::max(s.start, s.Time(bar * 16));
        const long endBar = (FloorDiv(bar, barsPerChord) + 1) * barsPerChord;
        const double end = std::min(s.end, s.Time(endBar * 16));
        for (int k = 0; k < 4; ++k) {
            song.Add(start, end - start - 0.02, Voice::Pad, kPadChord[chord][k], velocity,
                     (k - 1.5) * 0.3);
        }
    }
}

void AddArp(Song& song, const Section& s, int stepEvery, double velocity, int barsPerChord) {
    static const int kPattern[8] = {0, 1, 2, 3, 2, 1, 3, 2};
    for (long step = s.FirstStep(); step < s.EndStep(); ++step) {
        if (Mod(step, stepEvery) != 0) continue;
        const int chord = Mod(FloorDiv(FloorDiv(step, 16), barsPerChord), 4);
        const int index = Mod(step / stepEvery, 8);
        const double pan = Mod(step / stepEvery, 2) ? 0.35 : -0.35;
        song.Add(s.Time(step), kStepSec, Voice::Arp, kArpTones[chord][kPattern[index]],
                 velocity * (1.0 + 0.15 * Jitter(step, 7)), pan);
    }
}

void AddLead(Song& song, const Section& s, int fromBar, bool startWithB, double stretch,
             double velocity) {
    // stretch 1: eighths; stretch 2: half time.
    const double eighth = kBeatSec / 2 * stretch;
    const double barSec = 8 * eighth;
    const long firstBar = long(std::floor((s.start - s.anchor) / barSec));
    const long lastBar = long(std::ceil((s.end - s.anchor) / barSec));
    for (long bar = std::max<long>(firstBar, fromBar); bar < lastBar; ++bar) {
        const bool useB = (Mod(FloorDiv(bar, 4), 2) == 1) != startWithB;
        const MotifBar& motif = (useB ? kMotifB : kMotifA)[Mod(bar, 4)];
        for (int i = 0; i < motif.count; ++i) {
            const double start = s.anchor + bar * barSec + motif.notes[i].slot * eighth;
            const double length = motif.notes[i].length * eighth * 0.9;
            if (start < s.start || start + length > s.end + 0.05) continue;
            song.Add(start, length, Voice::Lead, motif.notes[i].pitch,
                     velocity * (1.0 + 0.1 * Jitter(bar * 8 + i, 3)), 0.1);
        }
    }
}

void AddBassHolds(Song& song, const Section& s, int barsPerChord, double velocity) {
    for (long bar = FloorDiv(s.FirstStep(), 16); bar * 16 < s.EndStep(); ++bar) {
        const int chord = Mod(FloorDiv(bar, barsPerChord), 4);
        const double start = std::max(s.start, s.Time(bar * 16));
        const double end = std::min(s.end, s.Time((bar + 1) * 16));
        song.Add(start, end - start - 0.05, Voice::Bass, kRoot[chord], velocity);
    }
}

// A snare roll in sixteenths, rising in level, ending at `end`.
void AddRoll(Song& song, const Section& s, double lengthSec) {
    for (long step = s.FirstStep(); step < s.EndStep(); ++step) {
        const double t = s.Time(step);
        if (t < s.end - lengthSec) continue;
        const double x = 1.0 - (s.end - t) / lengthSec;
        song.Add(t, 0.1, Voice::Snare, 0, 0.4 + 0.6 * x, 0.1 * Jitter(step, 5));
    }
}

void AddGroove(Song& song, const Section& s, const GrooveStyle& style) {
    for (long step = s.FirstStep(); step < s.EndStep(); ++step) {
        const double t = s.Time(step);
        const int pos = Mod(step, 16);
        const long bar = FloorDiv(step, 16);
        const int phraseBar = Mod(bar, 8);
        const int chord = Mod(bar, 4);
        const bool fill = phraseBar == 7 && pos >= 12;

        if (pos % 4 == 0) song.Add(t, 0.4, Voice::Kick, 0, 1.0);
        if (fill) {
            song.Add(t, 0.1, Voice::Snare, 0, 0.45 + 0.1 * (pos - 12), 0.15 * Jitter(step, 1));
        } else if (pos == 4 || pos == 12) {
            song.Add(t, 0.3, Voice::Clap, 0, 0.85 + 0.1 * Jitter(step, 2));
            song.Add(t, 0.3, Voice::Snare, 0, 0.45);
        }
        if (pos % 4 == 2) {
            song.Add(t, 0.2, style.openHats ? Voice::OpenHat : Voice::ClosedHat, 0,
                     0.5 + 0.1 * Jitter(step, 4), 0.25);
        } else if (pos % 2 == 1) {
            song.Add(t, 0.05, Voice::Shaker, 0, 0.3 + 0.12 * Jitter(step, 6), -0.3);
        }
        if (pos == 0 && (phraseBar == 0 || step == s.FirstStep()))
            song.Add(t, 2.0, Voice::Crash, 0, 0.5, -0.2);

        const int root = kRoot[chord];
        if (style.rollingBass) {
            if (pos % 4 != 0)
                song.Add(t, kStepSec * 0.8, Voice::Bass,
                         root + (pos % 4 == 3 && pos != 15 ? 12 : 0), 0.85);
        } else if (pos % 4 == 2) {
            song.Add(t, kStepSec * 1.7, Voice::Bass, root, 0.95);
        }
    }
    AddPads(song, s, 1, 0.4);
    AddArp(song, s, 1, 0.3, 1);
    AddLead(song, s, style.leadFrom, style.leadStartsWithB, 1.0, 0.55);
}

// Between windows: no drums, the chords carry on, and a riser leads into the next window.
void AddBreak(Song& song, const Section& s, bool withLead, double riserSec, double rollSec) {
    AddPads(song, s, 1, 0.55);
    AddArp(song, s, 2, 0.28, 1);
    AddBassHolds(song, s, 1, 0.6);
    if (withLead) AddLead(song, s, -1000, false, 2.0, 0.5);
    if (riserSec > 0) song.Add(s.end - riserSec, riserSec, Voice::Riser, 0, 0.55);
    if (rollSec > 0) AddRoll(song, s, rollSec);
}

}  // namespace

std::vector<Note> ComposeSong() {
    Song song;
    auto music = [](double showSec) { return MusicSec(showSec * 1000.0); };

    // Intro, calm, until the first beat window: pads alone, then an arpeggio from the first flash,
    // then the bass from the second (the grid's anchor) and light hats, building into the first
    // window.
    {
        const Section all{0, MusicSec(BeatWindows[0].afterMs), Flash(1)};
        AddPads(song, all, 2, 0.5);
        AddArp(song, {Flash(0), all.end, all.anchor}, 2, 0.22, 2);
        AddArp(song, {music(29.0), all.end, all.anchor}, 1, 0.14, 2);
        AddBassHolds(song, {Flash(1), all.end, all.anchor}, 2, 0.55);
        const Section hats{music(29.0), all.end, all.anchor};
        for (long step = hats.FirstStep(); step < hats.EndStep(); ++step) {
            if (Mod(step, 4) == 2) song.Add(hats.Time(step), 0.1, Voice::ClosedHat, 0, 0.3, 0.25);
            if (Mod(step, 2) == 1) song.Add(hats.Time(step), 0.05, Voice::Shaker, 0, 0.16, -0.3);
        }
        song.Add(all.end - 6.0, 6.0, Voice::Riser, 0, 0.6);
        AddRoll(song, all, 2.2);
    }

    // The show's beat windows, each anchored on the first flash inside it, or on its own start.
    auto window = [](int w) {
        const double start = MusicSec(BeatWindows[w].afterMs);
        const double end = MusicSec(BeatWindows[w].beforeMs);
        return Section{start, end, FirstFlashIn(start, end, start)};
    };
    const Section w0 = window(0), w1 = window(1), w2 = window(2), w3 = window(3), w4 = window(4),
                  w5 = window(5);
    AddGroove(song, w0, {false, false, -2, false});
    AddGroove(song, w1, {false, false, -100, true});
    AddGroove(song, w2, {false, false, 0, false});
    AddGroove(song, w3, {true, false, -8, true});
    AddGroove(song, w4, {true, false, 0, false});
    AddGroove(song, w5, {true, true, 0, true});

    // A break is anchored on the first flash inside it, or goes on with the grid before it.
    auto between = [](const Section& before, const Section& after) {
        return Section{before.end, after.start,
                       FirstFlashIn(before.end, after.start, before.anchor)};
    };
    AddBreak(song, between(w0, w1), false, 2.4, 0.0);
    AddBreak(song, between(w1, w2), true, 6.0, 2.96);
    AddBreak(song, between(w2, w3), false, 4.0, 1.48);
    AddBreak(song, between(w3, w4), false, 2.8, 1.48);
    AddBreak(song, between(w4, w5), false, 1.2, 0.0);

    // Outro under the closing scroller: slow chords, a half-time lead, then a long fade.
    {
        const Section outro{w5.end, kSongSec, w5.end};
        AddPads(song, outro, 2, 0.5);
        AddArp(song, {outro.start, music(290.0), outro.anchor}, 2, 0.18, 2);
        AddBassHolds(song, {outro.start, music(280.0), outro.anchor}, 2, 0.45);
        AddLead(song, {outro.start + 5.92, music(283.0), outro.anchor}, 0, false, 2.0, 0.4);
        song.Add(outro.start, 2.0, Voice::Crash, 0, 0.5);
    }

    // The flashes: an impact and a crash on each centre, announced by a swell outside the grooves.
    for (const std::int32_t showMs : FlashCentreTimes) {
        const double t = MusicSec(showMs);
        song.Add(t, 2.5, Voice::Impact, 0, 0.9);
        song.Add(t, 2.5, Voice::Crash, 0, 0.7, 0.2);
        const bool inGroove = [&] {
            for (const Section* w : {&w0, &w1, &w2, &w3, &w4, &w5}) {
                if (t > w->start && t < w->end) return true;
            }
            return false;
        }();
        if (!inGroove) song.Add(t - kBeatSec * 3, kBeatSec * 3, Voice::Swell, 0, 0.5);
    }

    std::stable_sort(song.notes.begin(), song.notes.end(),
                     [](const Note& a, const Note& b) { return a.start < b.start; });
    return song.notes;
}

}  // namespace forge
