// The objects a scene node can carry: a triangle mesh (type 1), a dummy that only takes part in
// the hierarchy (type 2). A mesh owns its arrays; its material belongs to the scene.
// Lifecycle: Read (no GL), material set by Scene::ResolveMaterials, MeasureShape (no GL), then
// BuildList once with a current GL context, then Draw every frame; ReleaseList (or destruction)
// deletes the display list, with the context it was built in current. A mesh owns its list, so
// it is not copyable.
#pragma once

#include <cstdint>
#include <vector>

#include "anim/vec3.h"

class BinaryReader;
struct Material;
class ViewVolume;

// What one Scene::Draw did with its meshes.
struct SceneDrawCounts {
    std::uint32_t meshesDrawn = 0;
    std::uint32_t meshesOutsideView = 0;  // texturing set up, nothing drawn
    std::uint32_t meshesFaceCulled = 0;   // drawn with the hidden faces of closed surfaces culled
    std::uint32_t meshesDrawnEarly = 0;   // drawn before a mesh that comes earlier in the file
};

// One pass over a scene: the view it is tested against (null: draw everything whole) and the
// counts so far.
struct SceneDrawPass {
    const ViewVolume* view = nullptr;
    SceneDrawCounts counts;
};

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

// An axis-aligned box in the coordinates of the mesh; empty while min lies above max.
struct MeshBox {
    Vec3 min{1.0f, 1.0f, 1.0f};
    Vec3 max{-1.0f, -1.0f, -1.0f};

    bool Empty() const { return min.x > max.x; }
    void Extend(const Vec3& p);
};

// Which faces of a closed mesh nobody outside it can see: those that turn away from the viewer
// (surfaces that face outwards, or flat ones with both sides), or those that turn towards it
// (surfaces that face inwards, seen from outside).
enum class HiddenSide : std::uint8_t { kNone, kBack, kFront };

struct MeshFace {
    std::uint16_t vertexIndex[3];
    std::uint16_t texCoordIndex[3];  // set only when the mesh has texture coordinates
    Vec3 normal;                     // unit normal; (0, 0, 0) for a degenerate triangle
};

class Mesh : public SceneObject {
  public:
    Mesh() = default;
    ~Mesh() override { ReleaseList(); }
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::vector<Vec3> vertices;
    std::vector<TexCoord> texCoords;  // empty: the faces carry no texture-coordinate indices
    std::vector<MeshFace> faces;
    std::uint16_t materialIndex = 0xFFFF;  // as read; 0xFFFF means no material
    const Material* material = nullptr;    // set by Scene::ResolveMaterials; not owned
    std::uint32_t displayList = 0;         // set by BuildList
    // Faces whose vertex or texture-coordinate index lay outside the arrays; they are dropped.
    std::uint32_t droppedFaceCount = 0;

    // Set by MeasureShape. bounds holds every corner of every face; a corner at infinity or NaN
    // leaves it empty and finiteCorners false. The faces that share an edge (corners compared
    // by position) form a surface; a surface is closed when each of its edges is shared by
    // exactly two faces that run along it in opposite directions. The mesh is closed when all
    // of its surfaces are and they all face the same way: hiddenSide then says which faces
    // hide behind the others, and closedBounds holds one box per surface. Otherwise hiddenSide
    // is kNone and closedBounds empty.
    MeshBox bounds;
    bool finiteCorners = true;
    HiddenSide hiddenSide = HiddenSide::kNone;
    std::vector<MeshBox> closedBounds;

    std::uint16_t vertexCount() const { return static_cast<std::uint16_t>(vertices.size()); }
    std::uint16_t texCoordCount() const { return static_cast<std::uint16_t>(texCoords.size()); }
    std::uint16_t faceCount() const { return static_cast<std::uint16_t>(faces.size()); }

    // Reads the body and computes every face normal.
    bool Read(BinaryReader& reader) override;
    // Finds the bounds and whether the mesh is closed (mesh_shape.cpp).
    void MeasureShape();
    // Compiles normals, scaled texture coordinates and positions into one display list.
    void BuildList();
    // Deletes the display list, if there is one.
    void ReleaseList();
    // Binds the material's texture and enables texturing, or disables texturing without
    // material; the state is left as set.
    void SetUpTexturing() const;
    // SetUpTexturing, then calls the list. With a view in the pass, the list is not called when
    // the bounds lie outside the view, and a closed mesh is drawn with its hidden side culled
    // where the view allows it; modelview is the current modelview matrix (column-major), or
    // null to have it read from GL.
    void Draw(SceneDrawPass& pass, const float* modelview = nullptr) const;
};
