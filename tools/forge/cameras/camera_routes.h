// The nine camera routes of the show: each cuts between a few cameras with smooth eye and
// target moves, framing the big screen where pictures play and the routine's own scene where
// it has one. Checked against the hall's walls and the keep-out volumes of the scenes drawn
// with it before anything is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forge_math.h"
#include "writers/sgc_writer.h"

namespace forge::scenery {

struct CameraRoute {
    std::string folder;      // e.g. "00_creditsy"
    std::uint32_t lengthMs;  // how long its routine runs
    std::string sceneFile;   // the routine's own scene, empty when it has none
    std::vector<CameraTrack> cameras;
};

std::vector<CameraRoute> BuildCameraRoutes();

// Where a camera eye is closer than `margin` to a wall, floor or ceiling, or inside a keep-out
// box grown by `margin`, sampled every stepMs while that camera is the one in use. Empty
// when none; otherwise one line per camera that fails, with the first time it does.
std::vector<std::string> FindCameraCollisions(const CameraRoute& route,
                                              const std::vector<Box>& keepOut, float margin,
                                              std::uint32_t stepMs);

// Timing faults: a first camera that does not start at 0, start times that do not rise, or a
// camera whose moving keys do not span the time it is in use. Empty when none.
std::vector<std::string> FindTimingProblems(const CameraRoute& route);

}  // namespace forge::scenery
