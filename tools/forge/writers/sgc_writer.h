// Camera route folders: cameras_time.cfg (the camera count, then one "label start-ms" line per
// camera) and one binary camera file per camera, cam0.sgc, cam1.sgc, ... (u16 eye key count,
// eye keys, a u16 the show ignores, u16 target key count, target keys; each key u32 ms and
// three f32). Key times run on the routine's clock, like the start times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scenes/scene_model.h"

namespace forge::scenery {

struct CameraTrack {
    std::string label;  // written before the start time; the show skips it
    std::uint32_t startMs = 0;
    std::vector<VectorKey> eye;
    std::vector<VectorKey> target;
};

std::vector<std::uint8_t> EncodeCameraFile(const CameraTrack& camera);
std::string EncodeCameraTimes(const std::vector<CameraTrack>& cameras);
// Writes folder/cameras_time.cfg and folder/camN.sgc, creating the folder.
bool WriteCameraRoute(const std::string& folder, const std::vector<CameraTrack>& cameras);

}  // namespace forge::scenery
