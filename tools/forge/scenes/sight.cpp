// Camera eyes from the forged routes, the show's test of a closed mesh, and leaving out faces
// that every eye sees from behind.
#include "scenes/sight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "cameras/camera_routes.h"
#include "cameras/key_spline.h"

namespace forge::scenery {

// Puts the samples of all routes into one list. stepMs must be above 0 or the inner loop would not
// advance, and a route's cameras must be in order of start time, since each one ends where the
// next begins.
std::vector<Vec3> CameraEyes(std::uint32_t stepMs) {
    std::vector<Vec3> eyes;
    for (const CameraRoute& route : BuildCameraRoutes()) {
        for (std::size_t i = 0; i < route.cameras.size(); ++i) {
            const CameraTrack& cam = route.cameras[i];
            const std::uint32_t end =
                i + 1 < route.cameras.size() ? route.cameras[i + 1].startMs : route.lengthMs;
            // In use while its start time is strictly below the scene time, up to the next start.
            for (std::uint32_t t = cam.startMs + 1; t < end; t += stepMs) {
                eyes.push_back(EvaluateKeys(cam.eye, t));
            }
            // The loop stops short of `end`, so the last moment is added here whatever the step.
            // With a start of 0, an end of 1000 and steps of 400, the samples fall at 1, 401, 801
            // and 1000.
            eyes.push_back(EvaluateKeys(cam.eye, end));
        }
    }
    return eyes;
}

bool IsClosed(const MeshData& mesh) {
    if (mesh.faces.empty()) return false;
    // Corner positions as point numbers (0 and −0 alike), then directed edges by point numbers.
    std::map<std::array<float, 3>, std::uint32_t> points;
    auto pointOf = [&](std::uint16_t v) {
        const Vec3 p = mesh.vertices[v];
        const std::array<float, 3> key{p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
        // A new position gets the next number, counting from 0; a known one keeps its own.
        // Vertices split for their texture corners thus still count as one point.
        return points.emplace(key, static_cast<std::uint32_t>(points.size())).first->second;
    };
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    double volume = 0.0;
    for (const Face& f : mesh.faces) {
        std::uint32_t p[3];
        for (int k = 0; k < 3; ++k) p[k] = pointOf(f.v[k]);
        for (int k = 0; k < 3; ++k) ++directed[{p[k], p[(k + 1) % 3]}];
        const Vec3 a = mesh.vertices[f.v[0]], b = mesh.vertices[f.v[1]], c = mesh.vertices[f.v[2]];
        // Adds six times the signed volume of the tetrahedron between the origin and the face.
        // Taking c before b matches the normal in SeenOnlyFromBehind, so faces that look outwards
        // add up to a positive sum.
        volume += static_cast<double>(a.Dot(c.Cross(b)));
    }
    for (const auto& [edge, uses] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        // A lone triangle fails because its edges have no way back; two faces running an edge the
        // same way fail with uses of 2.
        if (uses != 1 || back == directed.end() || back->second != 1) return false;
    }
    return volume > 0.0;
}

bool SeenOnlyFromBehind(const MeshData& mesh, const Face& face, const std::vector<Vec3>& eyes,
                        float margin) {
    const Vec3 a = mesh.vertices[face.v[0]], b = mesh.vertices[face.v[1]],
             c = mesh.vertices[face.v[2]];
    const Vec3 normal = (c - a).Cross(b - a);
    const float length = Length(normal);
    // A face without area has no normal to judge by, so it counts as seen and is kept.
    if (length <= 0.0f) return false;
    const Vec3 n = normal * (1.0f / length);
    // Signed distance of the eye from the plane, negative behind it. An eye exactly `margin`
    // behind still counts as seeing the face. With no eyes at all the test is true.
    return std::all_of(eyes.begin(), eyes.end(),
                       [&](const Vec3& eye) { return n.Dot(eye - a) < -margin; });
}

// Builds a new mesh from the kept faces and swaps it in, so vertices and texture corners that no
// kept face uses go too. The rest are renumbered in order of first use, even when no face is
// dropped.
std::size_t DropFacesSeenOnlyFromBehind(MeshData& mesh, const std::vector<Vec3>& eyes, float margin) {
    MeshData kept;
    kept.material = mesh.material;
    std::map<std::uint16_t, std::uint16_t> vertexMap, texMap;
    auto keep = [](std::map<std::uint16_t, std::uint16_t>& map, std::uint16_t i, auto& to,
                   const auto& from) {
        const auto found = map.find(i);
        if (found != map.end()) return found->second;
        to.push_back(from[i]);
        const auto index = static_cast<std::uint16_t>(to.size() - 1);
        map.emplace(i, index);
        return index;
    };
    for (const Face& f : mesh.faces) {
        if (SeenOnlyFromBehind(mesh, f, eyes, margin)) continue;
        Face g;
        for (int k = 0; k < 3; ++k) {
            g.v[k] = keep(vertexMap, f.v[k], kept.vertices, mesh.vertices);
            g.t[k] =
                mesh.texCoords.empty() ? 0 : keep(texMap, f.t[k], kept.texCoords, mesh.texCoords);
        }
        kept.faces.push_back(g);
    }
    const std::size_t dropped = mesh.faces.size() - kept.faces.size();
    // The count is taken before this move, which replaces the old faces and empties `kept`.
    mesh = std::move(kept);
    return dropped;
}

float NearestEyeDistance(const Box& box, const std::vector<Vec3>& eyes) {
    float nearest = INFINITY;
    for (const Vec3& eye : eyes) {
        // On each axis, the gap to the nearer side, or 0 between the sides: for a box from 2 to 5,
        // an eye at 7 gives 2 and an eye at 3 gives 0.
        const Vec3 d{std::max({box.min.x - eye.x, 0.0f, eye.x - box.max.x}),
                   std::max({box.min.y - eye.y, 0.0f, eye.y - box.max.y}),
                   std::max({box.min.z - eye.z, 0.0f, eye.z - box.max.z})};
        nearest = std::min(nearest, Length(d));
    }
    return nearest;
}

Box ShadowOnPlaneZ(const Box& slab, float planeZ, const std::vector<Vec3>& eyes, float margin) {
    const float slabZ = slab.min.z;
    // Starts as the whole plane and is cut down by each eye, leaving what is hidden from all of
    // them.
    Box hidden{{-INFINITY, -INFINITY, planeZ}, {INFINITY, INFINITY, planeZ}};
    const Box nothing{{1.0f, 1.0f, planeZ}, {-1.0f, -1.0f, planeZ}};
    if (eyes.empty() || planeZ >= slabZ) return nothing;
    for (const Vec3& eye : eyes) {
        // From level with the slab or behind it, an eye has no shadow to cast on the plane, so a
        // single such eye rules out any hidden part.
        if (eye.z <= slabZ) return nothing;
        // From the eye through the slab's corners onto the plane: t > 1 times as far.
        const float t = (planeZ - eye.z) / (slabZ - eye.z);
        // With the eye at z 10, the slab at 5 and the plane at 0, t is 2: a slab edge 3 to the
        // side of the eye lands 6 to the side.
        hidden.min.x = std::max(hidden.min.x, eye.x + (slab.min.x - eye.x) * t);
        hidden.max.x = std::min(hidden.max.x, eye.x + (slab.max.x - eye.x) * t);
        hidden.min.y = std::max(hidden.min.y, eye.y + (slab.min.y - eye.y) * t);
        hidden.max.y = std::min(hidden.max.y, eye.y + (slab.max.y - eye.y) * t);
    }
    hidden.min.x += margin;
    hidden.min.y += margin;
    hidden.max.x -= margin;
    hidden.max.y -= margin;
    if (hidden.min.x >= hidden.max.x || hidden.min.y >= hidden.max.y) return nothing;
    return hidden;
}

}  // namespace forge::scenery
