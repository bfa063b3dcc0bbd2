// Scene file encoding: node records depth first (type, mesh body for type 1, animation block,
// children), then the material records.
#include "writers/sgo_writer.h"

#include <cstdio>

#include "writers/byte_writer.h"

namespace forge::scenery {
namespace {

// Writes each count just before its items, and the material index last. A single triangle with
// three vertices and no texture coordinates takes 2 + 36 + 2 + 2 + 6 + 2 = 50 bytes. The casts to
// u16 rely on CheckNode having passed the mesh.
void EncodeMesh(const MeshData& mesh, ByteWriter& out) {
    out.U16(static_cast<std::uint16_t>(mesh.vertices.size()));
    for (const Vec3& p : mesh.vertices) {
        out.F32(p.x);
        out.F32(p.y);
        out.F32(p.z);
    }
    out.U16(static_cast<std::uint16_t>(mesh.texCoords.size()));
    for (const UV& t : mesh.texCoords) {
        out.F32(t.u);
        out.F32(t.v);
    }
    out.U16(static_cast<std::uint16_t>(mesh.faces.size()));
    for (const Face& f : mesh.faces) {
        for (std::uint16_t i : f.v) out.U16(i);
        // Texture indices are left out when the mesh has no texture coordinates, so a face is 6
        // bytes instead of 12. The zero count written earlier is what tells the two forms apart.
        if (!mesh.texCoords.empty()) {
            for (std::uint16_t i : f.t) out.U16(i);
        }
    }
    out.U16(mesh.material);
}

// Recurses so that a child's whole subtree is written before its next sibling. No record stores
// its size, so the order of the fields is the format. A node that is not a mesh and has no keys or
// children takes 1 + 2 + 2 + 2 + 2 = 9 bytes.
void EncodeNode(const NodeData& node, ByteWriter& out) {
    out.U8(static_cast<std::uint8_t>(node.type));
    if (node.type == NodeType::kMesh) EncodeMesh(node.mesh, out);
    EncodeVectorKeys(node.positionKeys, out);
    out.U16(static_cast<std::uint16_t>(node.rotationKeys.size()));
    for (const RotationKey& k : node.rotationKeys) {
        out.U32(k.timeMs);
        out.F32(k.angleRad);
        out.F32(k.axis.x);
        out.F32(k.axis.y);
        out.F32(k.axis.z);
    }
    EncodeVectorKeys(node.scaleKeys, out);
    out.U16(static_cast<std::uint16_t>(node.children.size()));
    for (const NodeData& child : node.children) EncodeNode(child, out);
}

// Checks a node and its subtree against what the encoder can store, stopping at the first problem.
// Sets reason only on failure.
bool CheckNode(const NodeData& node, std::size_t materialCount, const char*& reason) {
    if (node.type == NodeType::kMesh) {
        const MeshData& m = node.mesh;
        if (m.vertices.size() > 0xFFFF || m.texCoords.size() > 0xFFFF || m.faces.size() > 0xFFFF) {
            reason = "mesh too large for 16-bit counts";
            return false;
        }
        for (const Face& f : m.faces) {
            for (int k = 0; k < 3; ++k) {
                // Indices are zero-based, so with 4 vertices the highest valid one is 3. Texture
                // indices are ignored when there are no texture coordinates, since EncodeMesh
                // doesn't write them.
                if (f.v[k] >= m.vertices.size() ||
                    (!m.texCoords.empty() && f.t[k] >= m.texCoords.size())) {
                    reason = "face index out of range";
                    return false;
                }
            }
        }
        // kNoMaterial marks a mesh without a material, so it is exempt from the range check and is
        // written as it stands.
        if (m.material != kNoMaterial && m.material >= materialCount) {
            reason = "material index out of range";
            return false;
        }
    }
    if (node.positionKeys.size() > 0xFFFF || node.rotationKeys.size() > 0xFFFF ||
        node.scaleKeys.size() > 0xFFFF || node.children.size() > 0xFFFF) {
        reason = "too many keys or children";
        return false;
    }
    for (const NodeData& child : node.children) {
        if (!CheckNode(child, materialCount, reason)) return false;
    }
    return true;
}

// Adds to the totals it is given, so callers start them at zero.
void CountNode(const NodeData& node, std::size_t& nodes, std::size_t& triangles) {
    ++nodes;
    if (node.type == NodeType::kMesh) triangles += node.mesh.faces.size();
    for (const NodeData& child : node.children) CountNode(child, nodes, triangles);
}

}  // namespace

// Each key takes 16 bytes, so two keys give 2 + 32 = 34. The count is cut to 16 bits without a
// check here; CheckNode and WriteCameraRoute refuse longer lists beforehand.
void EncodeVectorKeys(const std::vector<VectorKey>& keys, ByteWriter& out) {
    out.U16(static_cast<std::uint16_t>(keys.size()));
    for (const VectorKey& k : keys) {
        out.U32(k.timeMs);
        out.F32(k.value.x);
        out.F32(k.value.y);
        out.F32(k.value.z);
    }
}

std::size_t CountTriangles(const SceneData& scene) {
    std::size_t nodes = 0, triangles = 0;
    for (const NodeData& root : scene.roots) CountNode(root, nodes, triangles);
    return triangles;
}

std::size_t CountNodes(const SceneData& scene) {
    std::size_t nodes = 0, triangles = 0;
    for (const NodeData& root : scene.roots) CountNode(root, nodes, triangles);
    return nodes;
}

// Does no checking itself; WriteSceneFile does that first. Materials follow the nodes in vector
// order, because meshes refer to them by index.
std::vector<std::uint8_t> EncodeScene(const SceneData& scene) {
    ByteWriter out;
    out.U16(static_cast<std::uint16_t>(scene.roots.size()));
    for (const NodeData& root : scene.roots) EncodeNode(root, out);
    out.U16(static_cast<std::uint16_t>(scene.materials.size()));
    for (const MaterialData& m : scene.materials) {
        out.F32(m.param0);
        out.F32(m.param1);
        out.F32(m.uScale);
        out.F32(m.vScale);
        // The name has a one-byte length and no terminator, hence the limit of 255 bytes. A
        // four-letter name makes a record of 16 + 1 + 4 = 21 bytes.
        out.U8(static_cast<std::uint8_t>(m.textureName.size()));
        out.Raw(m.textureName);
    }
    return out.Bytes();
}

bool WriteSceneFile(const std::string& path, const SceneData& scene) {
    const char* reason = nullptr;
    bool ok = scene.roots.size() <= 0xFFFF && scene.materials.size() <= 0xFFFF;
    for (const NodeData& root : scene.roots) {
        // Once ok is false no further root is checked, so reason keeps the first problem found.
        ok = ok && CheckNode(root, scene.materials.size(), reason);
    }
    for (const MaterialData& m : scene.materials) ok = ok && m.textureName.size() <= 255;
    if (!ok) {
        // reason is still null when the root count, the material count or a texture name was at
        // fault, so those share the general message.
        std::fprintf(stderr, "forge: %s: %s\n", path.c_str(),
                     reason != nullptr ? reason : "counts or names too long");
        return false;
    }
    // Reached only after all checks pass, so a rejected scene leaves an existing file untouched.
    return WriteContentFile(path, EncodeScene(scene));
}

}  // namespace forge::scenery
