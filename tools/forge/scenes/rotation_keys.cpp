// Conversion between wanted orientations and the relative, sign-turned rotation keys of the
// scene file, with the loader's own single-precision arithmetic for the way back.
#include "scenes/rotation_keys.h"

#include <algorithm>
#include <cmath>

namespace forge::scenery {
namespace {

// The key (angle, axis) whose loader quaternion is q: the loader turns by the negated angle.
RotationKey KeyFor(std::uint32_t timeMs, Quat q) {
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    const Vec3 v{q.x, q.y, q.z};
    const float s = Length(v);
    if (s < 1e-7f) return {timeMs, 0.0f, Vec3{0.0f, 1.0f, 0.0f}};
    const float angle = 2.0f * std::atan2(s, q.w);
    return {timeMs, -angle, v * (1.0f / s)};
}

}  // namespace

Quat LoaderKeyQuat(const RotationKey& key) {
    Quat q{};
    q.FromAxisAngle(key.axis.x, key.axis.y, key.axis.z, -key.angleRad);
    return q;
}

std::vector<Quat> AccumulateLikeLoader(const std::vector<RotationKey>& keys) {
    std::vector<Quat> stored;
    stored.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Quat q = LoaderKeyQuat(keys[i]);
        stored.push_back(i == 0 ? q : q * stored.back());
    }
    return stored;
}

std::vector<RotationKey> RelativeRotationKeys(const std::vector<TimedOrientation>& wanted) {
    std::vector<RotationKey> keys;
    keys.reserve(wanted.size());
    Quat stored = kNoTurn;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const Quat target = Normalized(wanted[i].orientation);
        // Relative to what the loader will actually hold, so rounding does not pile up.
        const Quat inverse = Conjugate(Normalized(stored));
        const Quat step = i == 0 ? target : target * inverse;
        keys.push_back(KeyFor(wanted[i].timeMs, step));
        const Quat q = LoaderKeyQuat(keys.back());
        stored = i == 0 ? q : q * stored;
    }
    return keys;
}

std::vector<RotationKey> SpinKeys(Vec3 axis, float angle0Rad, float angle1Rad, std::uint32_t t0Ms,
                                  std::uint32_t t1Ms, float maxStepRad) {
    const int steps =
        std::max(1, static_cast<int>(std::ceil(std::fabs(angle1Rad - angle0Rad) / maxStepRad)));
    std::vector<TimedOrientation> wanted;
    for (int i = 0; i <= steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        const auto t = static_cast<std::uint32_t>(t0Ms + std::lround(f * (t1Ms - t0Ms)));
        wanted.push_back({t, AxisAngle(axis, angle0Rad + f * (angle1Rad - angle0Rad))});
    }
    return RelativeRotationKeys(wanted);
}

std::vector<RotationKey> SwingKeys(Vec3 axis, const std::vector<float>& anglesRad, std::uint32_t t0Ms,
                                   std::uint32_t stepMs) {
    std::vector<TimedOrientation> wanted;
    for (std::size_t i = 0; i < anglesRad.size(); ++i) {
        wanted.push_back(
            {static_cast<std::uint32_t>(t0Ms + i * stepMs), AxisAngle(axis, anglesRad[i])});
    }
    return RelativeRotationKeys(wanted);
}

}  // namespace forge::scenery
