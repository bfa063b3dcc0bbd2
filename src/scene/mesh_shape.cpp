// What drawing may leave out of a mesh, decided once at load without GL: the box around its
// faces (for the view test) and whether it is closed, so that the faces on the far side of its
// surfaces cannot be seen from outside them and face culling may drop them (scene_draw.cpp).
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "scene/mesh.h"

namespace {

// Corners are the same point when their coordinates are equal (0 and −0 alike).
struct PointKey {
    std::uint32_t bits[3];
    bool operator==(const PointKey& o) const {
        return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
    }
};

struct PointKeyHash {
    std::size_t operator()(const PointKey& k) const {
        std::uint64_t h = 1469598103934665603ull;
        for (std::uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};

PointKey KeyOf(const Vec3& p) {
    PointKey key{};
    const float coordinates[3] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};  // −0 + 0 is +0
    std::memcpy(key.bits, coordinates, sizeof key.bits);
    return key;
}

std::uint64_t EdgeKey(std::uint32_t from, std::uint32_t to) {
    return (static_cast<std::uint64_t>(from) << 32) | to;
}

bool IsFinite(const Vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

std::uint32_t Root(std::vector<std::uint32_t>& parent, std::uint32_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

struct Surface {
    bool closed = true;
    double volume = 0.0;  // six times the enclosed volume: positive when the faces look out
    Vec3 origin{};        // the first corner of the surface's first face
    MeshBox box;
};

}  // namespace

void MeshBox::Extend(const Vec3& p) {
    if (Empty()) {
        min = p;
        max = p;
        return;
    }
    min.Set(std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z));
    max.Set(std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z));
}

void Mesh::MeasureShape() {
    bounds = MeshBox{};
    finiteCorners = true;
    hiddenSide = HiddenSide::kNone;
    closedBounds.clear();
    const auto faceTotal = static_cast<std::uint32_t>(faces.size());
    if (faceTotal == 0) return;

    // Corner positions as point numbers, so that faces built from separate vertex records
    // still share their edges.
    std::unordered_map<PointKey, std::uint32_t, PointKeyHash> pointNumbers;
    std::vector<std::uint32_t> points(3 * faces.size());
    for (std::uint32_t f = 0; f < faceTotal; ++f) {
        for (int k = 0; k < 3; ++k) {
            const Vec3& p = vertices[faces[f].vertexIndex[k]];
            finiteCorners = finiteCorners && IsFinite(p);
            bounds.Extend(p);
            const auto next = static_cast<std::uint32_t>(pointNumbers.size());
            points[3 * f + k] = pointNumbers.emplace(KeyOf(p), next).first->second;
        }
    }
    if (!finiteCorners) bounds = MeshBox{};

    // Faces that share an edge, whichever way round, belong to one surface.
    std::unordered_map<std::uint64_t, std::uint32_t> directedUses;
    std::unordered_map<std::uint64_t, std::uint32_t> firstFaceOnEdge;
    std::vector<std::uint32_t> parent(faceTotal);
    std::iota(parent.begin(), parent.end(), 0u);
    for (std::uint32_t f = 0; f < faceTotal; ++f) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = points[3 * f + k], b = points[3 * f + (k + 1) % 3];
            ++directedUses[EdgeKey(a, b)];
            const auto found = firstFaceOnEdge.emplace(EdgeKey(std::min(a, b), std::max(a, b)), f);
            if (!found.second) parent[Root(parent, f)] = Root(parent, found.first->second);
        }
    }

    // One record per surface, in the order of their first faces.
    std::vector<std::int32_t> surfaceOfRoot(faceTotal, -1);
    std::vector<Surface> surfaces;
    for (std::uint32_t f = 0; f < faceTotal; ++f) {
        std::int32_t& index = surfaceOfRoot[Root(parent, f)];
        if (index < 0) {
            index = static_cast<std::int32_t>(surfaces.size());
            surfaces.emplace_back();
            surfaces.back().origin = vertices[faces[f].vertexIndex[0]];
        }
        Surface& s = surfaces[static_cast<std::size_t>(index)];
        const std::uint32_t* p = &points[3 * f];
        if (p[0] == p[1] || p[1] == p[2] || p[2] == p[0]) s.closed = false;
        for (int k = 0; k < 3; ++k) {
            const auto there = directedUses.find(EdgeKey(p[k], p[(k + 1) % 3]));
            const auto back = directedUses.find(EdgeKey(p[(k + 1) % 3], p[k]));
            if (there->second != 1 || back == directedUses.end() || back->second != 1) {
                s.closed = false;
            }
        }
        // Six times the volume the surface winds around, summed per face as the tetrahedron
        // over the surface's first corner (any point gives the same sum for a closed surface).
        double q[3][3];
        for (int k = 0; k < 3; ++k) {
            const Vec3& c = vertices[faces[f].vertexIndex[k]];
            s.box.Extend(c);
            q[k][0] = static_cast<double>(c.x) - s.origin.x;
            q[k][1] = static_cast<double>(c.y) - s.origin.y;
            q[k][2] = static_cast<double>(c.z) - s.origin.z;
        }
        s.volume += q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) -
                    q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
                    q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
    }

    if (!finiteCorners) return;
    HiddenSide side = HiddenSide::kNone;
    std::vector<MeshBox> boxes;
    for (const Surface& s : surfaces) {
        if (!s.closed || !std::isfinite(s.volume)) return;
        // A flat closed surface (a sheet and its twin facing the other way) encloses nothing:
        // from anywhere, the face turned away lies behind its twin. Volumes below a millionth
        // of the box's diagonal cubed count as flat.
        const double dx = s.box.max.x - s.box.min.x, dy = s.box.max.y - s.box.min.y,
                     dz = s.box.max.z - s.box.min.z;
        const double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
        const bool inward = s.volume < -1e-6 * diagonal * diagonal * diagonal;
        const HiddenSide surfaceSide = inward ? HiddenSide::kFront : HiddenSide::kBack;
        if (side != HiddenSide::kNone && surfaceSide != side) return;
        side = surfaceSide;
        boxes.push_back(s.box);
    }
    hiddenSide = side;
    closedBounds = std::move(boxes);
}
