// Builds triangle meshes from boxes, cylinders, spheres, quads and extruded outlines, each
// with texture coordinates and with every face wound counter-clockwise as seen from outside
// (the show's loader takes the face normal from the winding, and its only light is at the eye).
#pragma once

#include <cstdint>
#include <vector>

#include "forge_math.h"
#include "scenes/scene_model.h"

namespace forge::scenery {

// Placement of the parts that follow: p ↦ origin + ax·p.x + ay·p.y + az·p.z. Mirroring is
// allowed; the builder then turns the windings back.
struct Xform {
    Vec3 origin;
    Vec3 ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};

    Vec3 Point(Vec3 p) const { return origin + ax * p.x + ay * p.y + az * p.z; }
    Vec3 Direction(Vec3 d) const { return ax * d.x + ay * d.y + az * d.z; }
    static Xform At(Vec3 origin) { return Xform{origin}; }
    // Turned by angleRad about +y (counter-clockwise seen from above), then moved to origin.
    static Xform TurnY(Vec3 origin, float angleRad);
    // Local axes given directly (for example a part lying along z).
    Xform Then(const Xform& inner) const;  // this ∘ inner
};

// How a box face maps its texture: kPerFace stretches the whole picture over each face,
// kWorld repeats it once per `tile` scene units.
enum class UvMode { kPerFace, kWorld };

// The faces of a box, one bit each, named by the direction their outside looks along.
enum BoxFace : int {
    kFacePlusX = 1,
    kFaceMinusX = 2,
    kFacePlusY = 4,
    kFaceMinusY = 8,
    kFacePlusZ = 16,
    kFaceMinusZ = 32,
    kAllFaces = 63,
};

// Which way a box's faces look: out of a solid, or into a room seen from within.
enum class BoxFacing { kOutward, kInward };

class MeshBuilder {
  public:
    explicit MeshBuilder(std::uint16_t material) { mesh_.material = material; }

    void SetXform(const Xform& xform) { xform_ = xform; }
    const Xform& GetXform() const { return xform_; }
    // Texture coordinates that follow are mapped from 0..1 into this window of the picture
    // (for atlas pictures holding several swatches).
    void SetUvWindow(UV lo, UV hi) {
        uvLo_ = lo;
        uvHi_ = hi;
    }
    void ResetUvWindow() { SetUvWindow({0, 0}, {1, 1}); }

    // Corners counter-clockwise seen from the front; degenerate triangles are dropped.
    void Triangle(Vec3 a, Vec3 b, Vec3 c, UV ta, UV tb, UV tc);
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, UV ta, UV tb, UV tc, UV td);
    // Same, but turned round when its normal does not point along `outward`.
    void QuadFacing(Vec3 a, Vec3 b, Vec3 c, Vec3 d, UV ta, UV tb, UV tc, UV td, Vec3 outward);
    void TriangleFacing(Vec3 a, Vec3 b, Vec3 c, UV ta, UV tb, UV tc, Vec3 outward);

    // Closed box, or the faces of it that `faces` (BoxFace bits) picks.
    void Box(Vec3 min, Vec3 max, UvMode mode = UvMode::kPerFace, float tile = 1.0f,
             BoxFacing facing = BoxFacing::kOutward, int faces = kAllFaces);
    // Round solid along local +y from `base`, radius r0 at the bottom and r1 at the top.
    void Frustum(Vec3 base, float r0, float r1, float height, int segments, bool caps = true);
    void Cylinder(Vec3 base, float r, float height, int segments, bool caps = true) {
        Frustum(base, r, r, height, segments, caps);
    }
    void Sphere(Vec3 center, Vec3 radii, int slices, int stacks);
    // Prism of a simple polygon given counter-clockwise in the local xy plane, from z0 to z1.
    // Caps map the texture by xy / tile, sides by (length along the outline, z) / tile.
    void Extrude(const std::vector<UV>& outline, float z0, float z1, float tile);

    std::size_t TriangleCount() const { return mesh_.faces.size(); }
    bool Empty() const { return mesh_.faces.empty(); }
    MeshData Take();

  private:
    std::uint16_t AddVertex(Vec3 p);
    std::uint16_t AddTexCoord(UV t);
    bool Mirrored() const;

    MeshData mesh_;
    Xform xform_;
    UV uvLo_{0, 0}, uvHi_{1, 1};
};

// A node carrying a finished mesh, without tracks.
NodeData MeshNode(MeshData mesh);
NodeData DummyNode(std::vector<NodeData> children = {});

}  // namespace forge::scenery
