// The frame rate of off-screen runs (--fps) as an exact fraction N/D frames a second, so that
// frame k shows k * D / N s of the show exactly, at 30000/1001 as at 30. Parsed from N, N/D or a
// decimal; the plan's frame spans and ffmpeg's "N/D" come from here, all in integers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Rates from 1 to this many frames a second.
constexpr std::int64_t kMaxFramesPerSecond = 240;
// The largest denominator accepted: six decimal places, and every product of a frame index, a
// denominator and 1000 stays far inside 64 bits for any show time --from/--to accept.
constexpr std::int64_t kMaxRateDenominator = 1'000'000;

// num / den frames a second; ParseFrameRate gives it in lowest terms, within 1 to
// kMaxFramesPerSecond.
struct FrameRate {
    std::int64_t num = 60;  // frames ...
    std::int64_t den = 1;   // ... per this many seconds

    // The show time of frame k in ms: k * 1000 * D / N from integers, as a double (whole ms
    // exact, the fraction of one within a unit of its last place).
    double FrameMs(std::int64_t frame) const;
    // The show time of frame k in seconds, as FrameMs.
    double FrameSeconds(std::int64_t frame) const { return FrameMs(frame) / 1000.0; }
    // The first frame whose time is at or after ms (ceil), and the last at or before it (floor).
    std::int64_t FirstFrameAtOrAfter(std::int64_t ms) const;
    std::int64_t LastFrameAtOrBefore(std::int64_t ms) const;
    // The frames whose times lie in [fromMs, toMs); 0 when none does.
    std::int64_t FramesIn(std::int64_t fromMs, std::int64_t toMs) const;
    double FramesPerSecond() const { return static_cast<double>(num) / den; }

    // "60000/1001", as ffmpeg reads a rate (-framerate) and --fps reads it back.
    std::string FfmpegText() const;
    // "60" or "60000/1001 (59.94)", for messages.
    std::string Text() const;

    bool operator==(const FrameRate& other) const { return num == other.num && den == other.den; }
    bool operator!=(const FrameRate& other) const { return !(*this == other); }
};

// Parses --fps: "N", "N/D", or a decimal. The decimals of the rates N * 1000/1001 used for video
// (N = 24, 30, 48, 60, 120, 240; 23.976 or 23.98, 29.97, 47.952 or 47.95, 59.94, 119.88, 239.76)
// mean those fractions when they are the fraction rounded to the decimals given (at least two);
// any other decimal is exact (12.5 is 25/2). Nothing, with problem set to a sentence that names
// the text and says what is accepted, when the text is none of these or the rate lies outside
// 1 to kMaxFramesPerSecond frames a second.
std::optional<FrameRate> ParseFrameRate(const std::string& text, std::string& problem);
