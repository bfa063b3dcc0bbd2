// Hand-built .sgo scene files for loader, drawing and benchmark tests: each record is written
// field by field in the file's little-endian layout.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "anim/vec3.h"
#include "support/bytes.h"

namespace scene_bytes {

struct VectorKey {
    std::uint32_t time;
    Vec3 value;
};

struct RotationKey {
    std::uint32_t time;
    float angleRad;
    Vec3 axis;
};

struct Animation {
    std::vector<VectorKey> positions;
    std::vector<RotationKey> rotations;
    std::vector<VectorKey> scales;
};

// Faces hold three vertex indices, then three texture-coordinate indices that are written
// only when the mesh has texture coordinates.
using Face = std::array<std::uint16_t, 6>;

struct MeshBody {
    std::vector<Vec3> vertices;
    std::vector<std::array<float, 2>> texCoords;
    std::vector<Face> faces;
    std::uint16_t material = 0xFFFF;
};

inline Bytes AnimationBlock(const Animation& a) {
    Bytes b;
    b.U16(static_cast<std::uint16_t>(a.positions.size()));
    for (const VectorKey& k : a.positions) b.U32(k.time).Vec(k.value.x, k.value.y, k.value.z);
    b.U16(static_cast<std::uint16_t>(a.rotations.size()));
    for (const RotationKey& k : a.rotations) {
        b.U32(k.time).F32(k.angleRad).Vec(k.axis.x, k.axis.y, k.axis.z);
    }
    b.U16(static_cast<std::uint16_t>(a.scales.size()));
    for (const VectorKey& k : a.scales) b.U32(k.time).Vec(k.value.x, k.value.y, k.value.z);
    return b;
}

inline Bytes Mesh(const MeshBody& m) {
    Bytes b;
    b.U16(static_cast<std::uint16_t>(m.vertices.size()));
    for (const Vec3& v : m.vertices) b.Vec(v.x, v.y, v.z);
    b.U16(static_cast<std::uint16_t>(m.texCoords.size()));
    for (const auto& t : m.texCoords) b.F32(t[0]).F32(t[1]);
    b.U16(static_cast<std::uint16_t>(m.faces.size()));
    for (const Face& f : m.faces) {
        b.U16(f[0]).U16(f[1]).U16(f[2]);
        if (!m.texCoords.empty()) b.U16(f[3]).U16(f[4]).U16(f[5]);
    }
    b.U16(m.material);
    return b;
}

// A node record: type, body (only meaningful for type 1), animation block, children.
inline Bytes Node(std::uint8_t type, const Bytes& body, const Animation& animation,
                  const std::vector<Bytes>& children = {}) {
    Bytes b;
    b.U8(type).Append(body).Append(AnimationBlock(animation));
    b.U16(static_cast<std::uint16_t>(children.size()));
    for (const Bytes& child : children) b.Append(child);
    return b;
}

inline Bytes MeshNode(const MeshBody& m, const Animation& animation = {},
                      const std::vector<Bytes>& children = {}) {
    return Node(1, Mesh(m), animation, children);
}

inline Bytes Material(const std::string& name, float uScale = 1, float vScale = 1, float param0 = 0,
                      float param1 = 0) {
    Bytes b;
    b.F32(param0).F32(param1).F32(uScale).F32(vScale);
    b.U8(static_cast<std::uint8_t>(name.size())).Text(name);
    return b;
}

inline Bytes SceneFile(const std::vector<Bytes>& roots, const std::vector<Bytes>& materials) {
    Bytes b;
    b.U16(static_cast<std::uint16_t>(roots.size()));
    for (const Bytes& r : roots) b.Append(r);
    b.U16(static_cast<std::uint16_t>(materials.size()));
    for (const Bytes& m : materials) b.Append(m);
    return b;
}

// A square of two textured triangles in the z = 0 plane from (-1,-1) to (1,1), facing +z,
// texture coordinates 0 to 1.
inline MeshBody Square(std::uint16_t material) {
    MeshBody m;
    m.vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    m.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.faces = {Face{0, 1, 2, 0, 1, 2}, Face{0, 2, 3, 0, 2, 3}};
    m.material = material;
    return m;
}

}  // namespace scene_bytes
