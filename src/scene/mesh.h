// The objects a scene node can carry: a triangle mesh (type 1), a dummy that only takes part in
// the hierarchy (type 2). A mesh owns its arrays; its material belongs to the scene.
// Lifecycle: Read (no GL), material set by Scene::ResolveMaterials, BuildList once with a
// current GL context, then Draw every frame.
#pragma once

#include <cstdint>
#include <vector>

#include "anim/vec3.h"

class BinaryReader;
struct Material;

class SceneObject {
  public:
    virtual ~SceneObject() = default;
    // Reads the object's body; false when the file ended inside it.
    virtual bool Read(BinaryReader& reader) = 0;
};

class DummyObject : public SceneObject {
  public:
    bool Read(BinaryReader& reader) override;  // a dummy has no body bytes
};

struct TexCoord {
    float u;
    float v;
};

struct MeshFace {
    std::uint16_t vertexIndex[3];
    std::uint16_t texCoordIndex[3];  // set only when the mesh has texture coordinates
    Vec3 normal;                     // unit normal; (0, 0, 0) for a degenerate triangle
};

class Mesh : public SceneObject {
  public:
    std::vector<Vec3> vertices;
    std::vector<TexCoord> texCoords;  // empty: the faces carry no texture-coordinate indices
    std::vector<MeshFace> faces;
    std::uint16_t materialIndex = 0xFFFF;  // as read; 0xFFFF means no material
    const Material* material = nullptr;    // set by Scene::ResolveMaterials; not owned
    std::uint32_t displayList = 0;         // set by BuildList
    // Faces whose vertex or texture-coordinate index lay outside the arrays; they are dropped.
    std::uint32_t droppedFaceCount = 0;

    std::uint16_t vertexCount() const { return static_cast<std::uint16_t>(vertices.size()); }
    std::uint16_t texCoordCount() const { return static_cast<std::uint16_t>(texCoords.size()); }
    std::uint16_t faceCount() const { return static_cast<std::uint16_t>(faces.size()); }

    // Reads the body and computes every face normal.
    bool Read(BinaryReader& reader) override;
    // Compiles normals, scaled texture coordinates and positions into one display list.
    void BuildList();
    // Binds the material's texture and enables texturing (or disables it without material),
    // then calls the list. The texturing state is left as set.
    void Draw() const;
};
