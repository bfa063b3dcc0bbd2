// Rotation keys as the scene file stores them. The show's loader turns each key (angle, axis)
// into the quaternion of the angle negated and composes it onto the key before it:
// stored[0] = q(key 0), stored[i] = q(key i) ⊗ stored[i − 1]. These helpers go from the
// orientations wanted at each key time to such keys, and back the way the loader does.
#pragma once

#include <cstdint>
#include <vector>

#include "forge_math.h"
#include "scenes/scene_model.h"

namespace forge::scenery {

struct TimedOrientation {
    std::uint32_t timeMs;
    Quat orientation;  // absolute, as the node should stand at that time
};

// The file keys whose accumulation reproduces the orientations. Each relative step is taken
// the short way round (at most 180°), so that neighbouring stored quaternions lie in the same
// hemisphere, which the show's component-wise interpolation needs.
std::vector<RotationKey> RelativeRotationKeys(const std::vector<TimedOrientation>& wanted);

// The loader's arithmetic: the quaternion of one file key, and the accumulated track.
Quat LoaderKeyQuat(const RotationKey& key);
std::vector<Quat> AccumulateLikeLoader(const std::vector<RotationKey>& keys);

// Helpers for common motions. Both space their keys evenly in time, so the show's
// per-segment spline moves at an even pace.
// A turn about one axis from angle0 to angle1 in steps of at most maxStepRad.
std::vector<RotationKey> SpinKeys(Vec3 axis, float angle0Rad, float angle1Rad, std::uint32_t t0Ms,
                                  std::uint32_t t1Ms, float maxStepRad);
// Angles about one axis at evenly spaced times from t0Ms, stepMs apart.
std::vector<RotationKey> SwingKeys(Vec3 axis, const std::vector<float>& anglesRad, std::uint32_t t0Ms,
                                   std::uint32_t stepMs);

}  // namespace forge::scenery
