// Evaluation of position keys exactly as the show does it (window search, segment parameter,
// tangents, Hermite basis), in single precision.
#include "cameras/key_spline.h"

#include <algorithm>

namespace forge::scenery {

// Finds the two keys around a time and blends them with a cubic whose slopes come from the
// neighbouring keys. A time at or beyond either end, or exactly on a key, returns that key's value
// untouched.
Vec3 EvaluateKeys(const std::vector<VectorKey>& keys, std::uint32_t timeMs) {
    const std::uint32_t tc = std::min(keys.back().timeMs, std::max(keys.front().timeMs, timeMs));
    if (keys.front().timeMs == tc) return keys.front().value;
    // The search needs no bounds check, since tc is at most the last key's time.
    std::size_t d = 1;
    while (keys[d].timeMs < tc) ++d;
    if (keys[d].timeMs == tc) return keys[d].value;
    // -1 marks a neighbour that does not exist.
    const long beforePrev = d >= 2 ? static_cast<long>(d) - 2 : -1;
    const std::size_t prev = d - 1, next = d;
    const long afterNext = d + 1 <= keys.size() - 1 ? static_cast<long>(d) + 1 : -1;
    const float t = static_cast<float>(tc - keys[prev].timeMs) /
                    static_cast<float>(keys[next].timeMs - keys[prev].timeMs);
    const Vec3 p0 = keys[prev].value, p1 = keys[next].value;
    Vec3 m0, m1;
    if (beforePrev >= 0 && afterNext >= 0) {
        m0 = (p1 - keys[beforePrev].value) * 0.5f;
        m1 = (keys[afterNext].value - p0) * 0.5f;
    } else if (afterNext >= 0) {
        m1 = (keys[afterNext].value - p0) * 0.5f;
        // Uses m1, so that comes first. Values 0, 2, 6 give m1 = 3 and m0 = 3 - 1.5 = 1.5.
        m0 = (p1 - p0) * 1.5f - m1 * 0.5f;
    } else if (beforePrev >= 0) {
        m0 = (p1 - keys[beforePrev].value) * 0.5f;
        m1 = (p1 - p0) * 1.5f - m0 * 0.5f;
    } else {
        // With only two keys the blend is a straight line at even pace.
        m0 = p1 - p0;
        m1 = m0;
    }
    const float t2 = t * t, t3 = t2 * t;
    const float h00 = (2 * t3 + 1) - 3 * t2, h10 = t + (t3 - 2 * t2), h01 = -2 * t3 + 3 * t2,
                h11 = t3 - t2;
    return ((p0 * h00 + m0 * h10) + p1 * h01) + m1 * h11;
}

}  // namespace forge::scenery
