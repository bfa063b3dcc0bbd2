// A music that tells where it is: second k of it is a tone of kBaseHz + k * kStepHz, so the tone
// heard in a recording of the sound device's output says which second of the music is playing.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

constexpr int kBaseHz = 300;
constexpr int kStepHz = 100;
constexpr int kDeviceRate = 44000;  // the show's mixing rate

// Writes the music as an MP3 of the given length (through the ffmpeg program).
inline bool WriteSteppedTone(const std::filesystem::path& path, int seconds) {
    const std::string command = "ffmpeg -loglevel error -f lavfi -i \"aevalsrc=0.5*sin(2*PI*(" +
                                std::to_string(kBaseHz) + "+" + std::to_string(kStepHz) +
                                "*floor(t))*t):s=44100:d=" + std::to_string(seconds) +
                                "\" -ac 2 -b:a 192k '" + path.string() + "'";
    return std::system(command.c_str()) == 0;
}

// The left channel of a recording of 16-bit stereo.
inline std::vector<std::int16_t> LeftChannel(const std::filesystem::path& audio) {
    std::ifstream in(audio, std::ios::binary);
    std::vector<std::int16_t> left;
    for (std::int16_t frame[2]; in.read(reinterpret_cast<char*>(frame), sizeof frame);) {
        left.push_back(frame[0]);
    }
    return left;
}

// Which second of the music each loud 50 ms of the output plays, from the tone's frequency
// (zero crossings); -1 for quiet or unclear pieces.
inline std::vector<int> MusicSeconds(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t kPiece = kDeviceRate / 20;
    std::vector<int> seconds;
    for (std::size_t at = 0; at + kPiece <= samples.size(); at += kPiece) {
        int crossings = 0;
        int loudest = 0;
        for (std::size_t i = at + 1; i < at + kPiece; ++i) {
            crossings += (samples[i - 1] < 0) != (samples[i] < 0);
            loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
        }
        const double hz = crossings * 20.0 / 2.0;
        const double k = (hz - kBaseHz) / kStepHz;
        const bool clear = loudest > 4000 && std::abs(k - std::round(k)) < 0.2;
        seconds.push_back(clear ? static_cast<int>(std::lround(k)) : -1);
    }
    return seconds;
}

// Where each stretch of sound in the recording begins: the first loud sample after at least 10 ms
// of silence (the mixer writes zeros while no music plays).
inline std::vector<std::size_t> SoundStarts(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t kSilence = kDeviceRate / 100;
    constexpr int kLoud = 64;
    std::vector<std::size_t> starts;
    std::size_t quiet = kSilence;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(static_cast<int>(samples[i])) <= kLoud) {
            ++quiet;
            continue;
        }
        if (quiet >= kSilence) starts.push_back(i);
        quiet = 0;
    }
    return starts;
}

// The position in the music, in ms, of the sample at start: from the first change of second after
// it. The tone's phase is whole at each second, so the change falls on a zero crossing: the one
// where the spacing of crossings goes from second k's to second k + 1's. -1 when the sound from
// start shows no such change within 1.5 s.
inline double MusicMsAt(const std::vector<std::int16_t>& samples, std::size_t start) {
    constexpr std::size_t kPiece = kDeviceRate / 20;
    const std::size_t end = std::min(samples.size(), start + kDeviceRate * 3 / 2);
    if (end <= start) return -1.0;
    // The change lies between the last 50 ms piece that reads second k and the first that reads
    // k + 1.
    const std::vector<int> pieces =
        MusicSeconds(std::vector<std::int16_t>(samples.begin() + start, samples.begin() + end));
    std::size_t lastOfSecond = 0;
    int second = -1;
    std::size_t firstOfNext = 0;
    for (std::size_t i = 0; i < pieces.size() && firstOfNext == 0; ++i) {
        if (pieces[i] < 0) continue;
        if (second >= 0 && pieces[i] == second + 1) {
            firstOfNext = i;
        } else {
            second = pieces[i];
            lastOfSecond = i;
        }
    }
    if (firstOfNext == 0) return -1.0;
    // Zero crossings from that piece to this one, placed between samples by straight-line
    // interpolation.
    std::vector<double> crossings;
    for (std::size_t i = start + lastOfSecond * kPiece + 1; i < start + (firstOfNext + 1) * kPiece;
         ++i) {
        const double a = samples[i - 1];
        const double b = samples[i];
        if ((a < 0) != (b < 0)) crossings.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    if (crossings.size() < 2) return -1.0;
    const double before = kDeviceRate / (2.0 * (kBaseHz + kStepHz * second));
    const double after = kDeviceRate / (2.0 * (kBaseHz + kStepHz * (second + 1)));
    // The crossing that splits the spacings best into the two seconds'.
    std::vector<double> costAfter(crossings.size(), 0.0);
    for (std::size_t j = crossings.size() - 1; j-- > 0;) {
        const double spacing = crossings[j + 1] - crossings[j];
        costAfter[j] = costAfter[j + 1] + (spacing - after) * (spacing - after);
    }
    double costBefore = 0.0;
    double best = costAfter[0];
    std::size_t change = 0;
    for (std::size_t j = 1; j < crossings.size(); ++j) {
        const double spacing = crossings[j] - crossings[j - 1];
        costBefore += (spacing - before) * (spacing - before);
        if (costBefore + costAfter[j] < best) {
            best = costBefore + costAfter[j];
            change = j;
        }
    }
    return (second + 1) * 1000.0 -
           (crossings[change] - static_cast<double>(start)) * 1000.0 / kDeviceRate;
}
