// In-memory form of a scene file as the forge builds it: nodes with optional meshes and key
// tracks, and the material table. writers/sgo_writer.cpp turns it into the file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forge_math.h"

namespace forge::scenery {

constexpr std::uint16_t kNoMaterial = 0xFFFF;

struct UV {
    float u = 0, v = 0;
};

// Corners counter-clockwise as seen from the side the face shows to.
struct Face {
    std::uint16_t v[3];
    std::uint16_t t[3];
};

struct MeshData {
    std::vector<Vec3> vertices;
    std::vector<UV> texCoords;
    std::vector<Face> faces;
    std::uint16_t material = kNoMaterial;
};

struct VectorKey {
    std::uint32_t timeMs;
    Vec3 value;
};

// As stored in the file: relative to the previous key, angle negated by the loader
// (rotation_keys.h makes them from absolute orientations).
struct RotationKey {
    std::uint32_t timeMs;
    float angleRad;
    Vec3 axis;
};

enum class NodeType : std::uint8_t { kEmpty = 0, kMesh = 1, kDummy = 2 };

struct NodeData {
    NodeType type = NodeType::kDummy;
    MeshData mesh;  // written only for kMesh
    std::vector<VectorKey> positionKeys;
    std::vector<RotationKey> rotationKeys;
    std::vector<VectorKey> scaleKeys;
    std::vector<NodeData> children;
};

struct MaterialData {
    float param0 = 1.0f;
    float param1 = 1.0f;
    float uScale = 1.0f;
    float vScale = 1.0f;
    std::string textureName;  // plain file name in the scenes folder
};

struct SceneData {
    std::vector<NodeData> roots;
    std::vector<MaterialData> materials;
};

std::size_t CountTriangles(const SceneData& scene);
std::size_t CountNodes(const SceneData& scene);

}  // namespace forge::scenery
