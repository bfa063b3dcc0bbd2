// The show's key-track evaluation for position-like keys, so the forge can check where its
// cameras and objects will actually be between keys: clamping outside the keys, Catmull-Rom
// tangents per segment (not scaled by time) with the end rule 1.5·chord − 0.5·other tangent,
// and the cubic Hermite basis.
#pragma once

#include <cstdint>
#include <vector>

#include "scenes/scene_model.h"

namespace forge::scenery {

// Requires at least one key, in non-decreasing time order.
Vec3 EvaluateKeys(const std::vector<VectorKey>& keys, std::uint32_t timeMs);

}  // namespace forge::scenery
