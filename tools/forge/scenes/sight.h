// What the show's cameras can see of a still mesh: the eye positions of every camera route,
// whether a mesh is closed (the show then culls the faces on the far side of its surfaces), and
// the faces that every eye sees from behind. The hall uses them to leave out faces nobody sees
// and to build cheaper figures where no camera comes close. Meshes that move cannot use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "forge_math.h"
#include "scenes/scene_model.h"

namespace forge::scenery {

// Where the eye of every camera route is, sampled every stepMs while each camera is in use
// (the same samples the forge checks against the hall), in scene units.
std::vector<Vec3> CameraEyes(std::uint32_t stepMs);

// Closed as the show decides it at load: corners compared by position, every edge run once in
// each direction by the faces that share it, and the whole looking outwards (positive volume).
bool IsClosed(const MeshData& mesh);

// A face is seen only from behind when every eye lies at least `margin` behind its plane.
bool SeenOnlyFromBehind(const MeshData& mesh, const Face& face, const std::vector<Vec3>& eyes,
                        float margin);

// Removes those faces; returns how many went. For still, open meshes: a closed mesh keeps them,
// since the show culls them there anyway and an open mesh would lose that culling.
std::size_t DropFacesSeenOnlyFromBehind(MeshData& mesh, const std::vector<Vec3>& eyes, float margin);

// Distance from the nearest eye to the box (0 for an eye inside it).
float NearestEyeDistance(const Box& box, const std::vector<Vec3>& eyes);

// The part of the plane z = planeZ, facing +z behind a slab, that the slab hides from every
// eye: `slab` is a rectangle at z = slab.min.z (min.z = max.z) standing for a solid that fills
// it, and every eye must lie in front of it (z above). The answer is shrunk by `margin` for
// the eye positions between samples; min above max on some axis when nothing is hidden.
Box ShadowOnPlaneZ(const Box& slab, float planeZ, const std::vector<Vec3>& eyes, float margin);

}  // namespace forge::scenery
