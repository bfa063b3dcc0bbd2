// Reading .sgo scene files into Scene records, without GL: node records depth first, mesh
// bodies with face normals, materials. Every array grows as its records arrive, reading stops
// at the first short read, and indices are checked before anything is looked up with them.
#include <cctype>
#include <new>
#include <string>

#include "assets/binary_reader.h"
#include "assets/warning.h"
#include "scene/scene.h"

namespace {

// The index of a mesh without a material: ResolveMaterials leaves its pointer null and does not
// count it as out of range.
constexpr std::uint16_t kNoMaterial = 0xFFFF;

// Reads and discards count bytes.
bool Skip(BinaryReader& reader, std::uint64_t count) {
    std::uint8_t scratch[4096];
    // The chunk is at most the rest of count, so the subtraction cannot wrap; a short read ends
    // the loop, however large count still is.
    while (count > 0 && !reader.RanShort()) {
        const auto chunk =
            static_cast<std::uint32_t>(count < sizeof scratch ? count : sizeof scratch);
        reader.ReadBytes(scratch, chunk);
        count -= chunk;
    }
    return !reader.RanShort();
}

// Reads and discards node records with their subtrees, iteratively: a hostile file can nest
// far deeper than any call stack.
bool SkipNodes(BinaryReader& reader, std::uint64_t pending) {
    // pending counts the records still to be read at any depth. One total is enough because
    // nothing is kept, so it does not matter whose child a record is.
    while (pending > 0) {
        const std::uint8_t type = reader.ReadU8();
        if (type == SceneNode::kMeshType) {
            const std::uint16_t vertexCount = reader.ReadU16();
            // The sizes here must match what Mesh::Read consumes: 12 bytes for a vertex, 8 for a
            // texture coordinate.
            Skip(reader, vertexCount * 12ull);
            const std::uint16_t texCoordCount = reader.ReadU16();
            Skip(reader, texCoordCount * 8ull);
            const std::uint16_t faceCount = reader.ReadU16();
            // A face holds three 2-byte vertex indices, and three more for texture coordinates
            // only if the mesh declares some; the last 2 bytes are the material index. Ten faces
            // with coordinates take 10 * 12 + 2 = 122 bytes.
            Skip(reader, faceCount * (texCoordCount != 0 ? 12ull : 6ull) + 2);
        }
        // Three counted arrays stand where SceneNode::Read calls NodeAnimation::Read, and both
        // must consume the same bytes, or the child count is read from the wrong place.
        Skip(reader, reader.ReadU16() * 16ull);
        Skip(reader, reader.ReadU16() * 20ull);
        Skip(reader, reader.ReadU16() * 16ull);
        const std::uint16_t childCount = reader.ReadU16();
        // The results of Skip are ignored above; this check covers the whole record before its
        // child count is used.
        if (reader.RanShort()) return false;
        // With 2 records pending, one that has 3 children leaves 2 - 1 + 3 = 4.
        pending = pending - 1 + childCount;
    }
    return true;
}

// Names quoted in warnings stay on one line whatever bytes the file holds.
std::string Printable(const std::string& text) {
    std::string out;
    // The loop variable is unsigned because isprint is undefined for negative values, which a
    // plain char may hold for bytes above 127.
    for (unsigned char c : text) out += std::isprint(c) ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

bool IsPlainFileName(const std::string& name) {
    return name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

// A dummy has no bytes of its own in the file; its animation follows the type byte directly.
bool DummyObject::Read(BinaryReader&) { return true; }

// On false the mesh may be partly filled; SceneNode::Read then fails too, and the node is dropped
// with it.
bool Mesh::Read(BinaryReader& reader) {
    const std::uint16_t declaredVertices = reader.ReadU16();
    for (std::uint32_t i = 0; i < declaredVertices && !reader.RanShort(); ++i) {
        Vec3 v{};
        v.x = reader.ReadF32();
        v.y = reader.ReadF32();
        v.z = reader.ReadF32();
        if (!reader.RanShort()) vertices.push_back(v);
    }
    const std::uint16_t declaredTexCoords = reader.ReadU16();
    for (std::uint32_t i = 0; i < declaredTexCoords && !reader.RanShort(); ++i) {
        TexCoord t{};
        t.u = reader.ReadF32();
        t.v = reader.ReadF32();
        if (!reader.RanShort()) texCoords.push_back(t);
    }
    const std::uint16_t declaredFaces = reader.ReadU16();
    for (std::uint32_t i = 0; i < declaredFaces && !reader.RanShort(); ++i) {
        MeshFace face{};
        for (std::uint16_t& index : face.vertexIndex) index = reader.ReadU16();
        // The file holds these indices only when the mesh declares coordinates. Reading them
        // regardless would take bytes of the next face.
        if (declaredTexCoords != 0) {
            for (std::uint16_t& index : face.texCoordIndex) index = reader.ReadU16();
        }
        if (reader.RanShort()) break;
        // BuildList looks up vertices and coordinates without a check of its own, so no face may
        // be stored with an index beyond either array. With 3 vertices, 0 to 2 pass.
        bool inRange = true;
        for (int k = 0; k < 3; ++k) {
            inRange = inRange && face.vertexIndex[k] < vertices.size() &&
                      (texCoords.empty() || face.texCoordIndex[k] < texCoords.size());
        }
        if (!inRange) {
            // The record has been read in full, so the next face starts at the right byte.
            ++droppedFaceCount;
            continue;
        }
        // For corners (0,0,0), (1,0,0), (0,1,0) the normal is (0,0,1): it points to the side from
        // which the corners run counter-clockwise.
        const Vec3& p0 = vertices[face.vertexIndex[0]];
        const Vec3 edge1 = vertices[face.vertexIndex[1]].Subtract(p0);
        const Vec3 edge2 = vertices[face.vertexIndex[2]].Subtract(p0);
        face.normal = edge2.Cross(edge1);  // Cross puts its argument on the left: edge1 × edge2
        face.normal.Normalize();
        faces.push_back(face);
    }
    materialIndex = reader.ReadU16();
    return !reader.RanShort();
}

Mesh* SceneNode::mesh() const {
    // The cast relies on type and object agreeing, as Read sets them; changing one alone would
    // break it.
    return type == kMeshType ? static_cast<Mesh*>(object.get()) : nullptr;
}

bool SceneNode::Read(BinaryReader& reader, std::uint32_t depthLimit, SceneReadReport& report) {
    type = reader.ReadU8();
    if (reader.RanShort()) return false;
    if (type == kMeshType) {
        object = std::make_unique<Mesh>();
    } else if (type == kDummyType) {
        object = std::make_unique<DummyObject>();
    }
    if (object && !object->Read(reader)) return false;
    // Counted as soon as the mesh is read, so the total includes faces of nodes that are dropped
    // later.
    if (Mesh* m = mesh()) report.droppedFaces += m->droppedFaceCount;
    animation = std::make_unique<NodeAnimation>();
    if (!animation->Read(reader)) return false;
    const std::uint16_t declaredChildren = reader.ReadU16();
    if (reader.RanShort()) return false;
    // With a limit of 3, a root, its children and its grandchildren are kept. Deeper records must
    // still be read past, because the next sibling starts after them. Stopping here also keeps
    // depthLimit - 1 below from wrapping.
    if (depthLimit <= 1) {
        if (declaredChildren == 0) return true;
        report.depthCut = true;
        return SkipNodes(reader, declaredChildren);
    }
    for (std::uint32_t i = 0; i < declaredChildren; ++i) {
        SceneNode child;
        // A failure passes up through every ancestor, so a file that ends inside a deep node costs
        // the whole root.
        if (!child.Read(reader, depthLimit - 1, report)) return false;
        children.push_back(std::move(child));
    }
    return true;
}

std::uint32_t Scene::ResolveMaterials(SceneNode& node) {
    std::uint32_t beyond = 0;
    if (Mesh* m = node.mesh()) {
        m->material = nullptr;
        if (m->materialIndex != kNoMaterial) {
            if (m->materialIndex < materials.size()) {
                // The pointer goes into the vector's storage, so this may run only once materials
                // has stopped growing.
                m->material = &materials[m->materialIndex];
            } else {
                ++beyond;
            }
        }
    }
    for (SceneNode& child : node.children) beyond += ResolveMaterials(child);
    return beyond;
}

namespace {

// Reads the material records after the nodes; a refused texture name is named under path.
void ReadMaterials(BinaryReader& reader, const char* path, std::vector<Material>& materials) {
    const std::uint16_t declaredMaterials = reader.ReadU16();
    for (std::uint32_t i = 0; i < declaredMaterials && !reader.RanShort(); ++i) {
        Material material;
        material.param0 = reader.ReadF32();
        material.param1 = reader.ReadF32();
        material.uScale = reader.ReadF32();
        material.vScale = reader.ReadF32();
        const std::uint8_t nameLength = reader.ReadU8();
        // The length byte is at most 255, which leaves room for the closing zero.
        char name[256];
        reader.ReadBytes(name, nameLength);
        if (reader.RanShort()) break;
        name[nameLength] = '\0';
        material.textureName = name;  // up to the first zero byte, like any C string
        if (!IsPlainFileName(material.textureName)) {
            // The material is kept although its name is refused: meshes refer to materials by
            // position, and leaving one out would shift those after it.
            material.textureNameRefused = true;
            Warn("scene", path,
                 "texture name \"" + Printable(material.textureName) +
                     "\" is not a plain file name; the fallback texture is used");
        }
        materials.push_back(std::move(material));
    }
}

}  // namespace

// Returns true only if the file was read to the end of its materials; dropped faces or levels only
// cause warnings. After a short read the scene still holds the complete roots and materials.
bool Scene::Parse(const char* path, std::uint32_t depthLimit, std::uint64_t* bytesAfterEnd) {
    roots.clear();
    materials.clear();
    textures.clear();
    if (bytesAfterEnd != nullptr) *bytesAfterEnd = 0;
    BinaryReader reader;
    if (!reader.Open(path, kMostSceneFileBytes)) {
        Warn("scene", path, reader.Failure());
        return false;
    }
    SceneReadReport report;
    try {
        const std::uint16_t declaredRoots = reader.ReadU16();
        for (std::uint32_t i = 0; i < declaredRoots && !reader.RanShort(); ++i) {
            SceneNode root;
            if (root.Read(reader, depthLimit, report)) roots.push_back(std::move(root));
        }
        // After a short read among the nodes this adds nothing, since its loop tests RanShort
        // first.
        ReadMaterials(reader, path, materials);
    } catch (const std::bad_alloc&) {
        // Records grow with the bytes that hold them, so only a machine short of memory for
        // a file within kMostSceneFileBytes gets here.
        roots.clear();
        materials.clear();
        Warn("scene", path, "not enough memory for its records; the scene is left empty");
        return false;
    }
    const bool complete = !reader.RanShort();
    if (complete && bytesAfterEnd != nullptr) *bytesAfterEnd = reader.CountRemainingBytes();
    reader.Close();

    std::uint32_t beyond = 0;
    for (SceneNode& root : roots) beyond += ResolveMaterials(root);
    if (!complete) {
        Warn("scene", path, "file ends early; the nodes and materials read completely are kept");
    } else if (beyond > 0) {
        // Only worth naming when the materials were all read.
        Warn("scene", path,
             std::to_string(beyond) + " meshes name a material beyond the " +
                 std::to_string(materials.size()) + " materials; they are drawn untextured");
    }
    if (report.depthCut) {
        Warn("scene", path,
             "nodes nested deeper than " + std::to_string(depthLimit) + " levels are dropped");
    }
    if (report.droppedFaces > 0) {
        Warn("scene", path,
             std::to_string(report.droppedFaces) +
                 " faces with a vertex or texture-coordinate index out of range are dropped");
    }
    return complete;
}
