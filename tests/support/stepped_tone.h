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
