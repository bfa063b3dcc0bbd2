// Scene files (.sgo): the exact byte layout the show's scene loader reads, no header, no
// padding, little-endian, counts as u16 before what they count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scenes/scene_model.h"

namespace forge::scenery {

class ByteWriter;

// A count and its keys (time, then x, y, z), as scene files and camera files both store them.
void EncodeVectorKeys(const std::vector<VectorKey>& keys, ByteWriter& out);

std::vector<std::uint8_t> EncodeScene(const SceneData& scene);
bool WriteSceneFile(const std::string& path, const SceneData& scene);

}  // namespace forge::scenery
