// Exact frame rates: frame times and spans in integers, and --fps parsed.
#include "host/frame_rate.h"

#include <array>
#include <cstdio>
#include <algorithm>
#include <numeric>
#include <regex>

namespace {

// floor(a / b) for b > 0, also for a negative a.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// The rates of the 1000/1001 family that video uses: film, NTSC television and their multiples.
constexpr std::array<std::int64_t, 6> kNtscBases = {24, 30, 48, 60, 120, 240};

std::int64_t PowerOfTen(std::size_t places) {
    std::int64_t power = 1;
    for (std::size_t i = 0; i < places; ++i) power *= 10;
    return power;
}

// The fraction a decimal stands for: N * 1000/1001 when the decimal is that rate rounded to its
// places (two or more), otherwise the decimal itself.
FrameRate DecimalRate(const std::string& whole, const std::string& places) {
    const std::int64_t scale = PowerOfTen(places.size());
    const std::int64_t value = std::stoll(whole) * scale + std::stoll(places);
    if (places.size() >= 2) {
        for (const std::int64_t base : kNtscBases) {
            // N * 1000/1001 rounded half up to the decimal's places.
            const std::int64_t rounded = (2 * base * 1000 * scale + 1001) / (2 * 1001);
            if (rounded == value) return {base * 1000, 1001};
        }
    }
    return {value, scale};
}

constexpr const char* kAccepted =
    "give N, N/D or a decimal from 1 to 240 frames a second, such as 60, 60000/1001, 59.94 or "
    "12.5";

}  // namespace

double FrameRate::FrameMs(std::int64_t frame) const {
    // Whole milliseconds exactly, then the fraction of one: no product grows past 64 bits and the
    // double is within one unit of the exact time.
    const std::int64_t scaled = frame * 1000 * den;
    const std::int64_t wholeMs = FloorDiv(scaled, num);
    const std::int64_t remainder = scaled - wholeMs * num;
    return static_cast<double>(wholeMs) + static_cast<double>(remainder) / num;
}

std::int64_t FrameRate::FirstFrameAtOrAfter(std::int64_t ms) const {
    return CeilDiv(ms * num, 1000 * den);
}

std::int64_t FrameRate::LastFrameAtOrBefore(std::int64_t ms) const {
    return FloorDiv(ms * num, 1000 * den);
}

std::int64_t FrameRate::FramesIn(std::int64_t fromMs, std::int64_t toMs) const {
    return std::max<std::int64_t>(0, FirstFrameAtOrAfter(toMs) - FirstFrameAtOrAfter(fromMs));
}

std::string FrameRate::FfmpegText() const {
    return std::to_string(num) + "/" + std::to_string(den);
}

std::string FrameRate::Text() const {
    if (den == 1) return std::to_string(num);
    char decimal[32];
    std::snprintf(decimal, sizeof decimal, "%.3f", FramesPerSecond());
    std::string rounded = decimal;
    rounded.erase(rounded.find_last_not_of('0') + 1);
    if (rounded.back() == '.') rounded.pop_back();
    return FfmpegText() + " (" + rounded + ")";
}

std::optional<FrameRate> ParseFrameRate(const std::string& text, std::string& problem) {
    static const std::regex whole(R"((\d{1,9}))");
    static const std::regex fraction(R"((\d{1,9})/(\d{1,9}))");
    static const std::regex decimal(R"((\d{1,9})\.(\d{1,6}))");
    std::smatch match;
    FrameRate rate;
    if (std::regex_match(text, match, whole)) {
        rate = {std::stoll(match[1]), 1};
    } else if (std::regex_match(text, match, fraction)) {
        rate = {std::stoll(match[1]), std::stoll(match[2])};
        if (rate.den == 0) {
            problem = "'" + text + "' divides by zero; " + kAccepted;
            return std::nullopt;
        }
    } else if (std::regex_match(text, match, decimal)) {
        rate = DecimalRate(match[1], match[2]);
    } else {
        problem = "'" + text + "' is not a frame rate; " + kAccepted;
        return std::nullopt;
    }
    const std::int64_t divisor = std::gcd(rate.num, rate.den);
    if (divisor > 1) rate = {rate.num / divisor, rate.den / divisor};
    if (rate.num < rate.den || rate.num > kMaxFramesPerSecond * rate.den) {
        char perSecond[48];
        std::snprintf(perSecond, sizeof perSecond, "%g", rate.FramesPerSecond());
        problem = "'" + text + "' is " + perSecond +
                  " frames a second, not in the range 1 to 240; " + kAccepted;
        return std::nullopt;
    }
    if (rate.den > kMaxRateDenominator) {
        problem = "'" + text + "' needs a denominator above " +
                  std::to_string(kMaxRateDenominator) + " in lowest terms; " + kAccepted;
        return std::nullopt;
    }
    return rate;
}
