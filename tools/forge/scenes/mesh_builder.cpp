// Primitive shapes for the forge's scenes. All corners go through the current placement;
// every face is checked for its outward side so lighting from the eye shows it.
#include "scenes/mesh_builder.h"

#include <cmath>

namespace forge::scenery {

// Turns primitive shapes into one triangle mesh. Shapes work out their corners and texture
// coordinates in local space and pass them on, through Quad or through the Facing variants that
// test the side against an outward direction, to Triangle, which applies the placement and appends
// the face. Placement and texture window are builder state read at that moment, so they must be
// set before a shape is added; Take then hands the mesh over.
Xform Xform::TurnY(Vec3 origin, float angleRad) {
    const float c = std::cos(angleRad), s = std::sin(angleRad);
    Xform x;
    x.origin = origin;
    // The axes are the images of the local axes: at 90° local +x lands on −z and local +z on +x.
    x.ax = {c, 0, -s};
    x.ay = {0, 1, 0};
    x.az = {s, 0, c};
    return x;
}

Xform Xform::Then(const Xform& inner) const {
    Xform x;
    // The inner origin is a position and needs this placement's origin added; the axes are
    // directions and must not get it.
    x.origin = Point(inner.origin);
    x.ax = Direction(inner.ax);
    x.ay = Direction(inner.ay);
    x.az = Direction(inner.az);
    return x;
}

bool MeshBuilder::Mirrored() const { return xform_.ay.Cross(xform_.ax).Dot(xform_.az) < 0.0f; }

// Corners are not shared, so every kept triangle adds three. Indices are 16 bits wide, which
// limits one mesh to 21,845 triangles.
std::uint16_t MeshBuilder::AddVertex(Vec3 p) {
    mesh_.vertices.push_back(p);
    return static_cast<std::uint16_t>(mesh_.vertices.size() - 1);
}

// Maps linearly into the window: with u from 0.5 to 1, an input of 0.5 becomes 0.75. Nothing is
// clamped, so repeats above 1 run past the window.
std::uint16_t MeshBuilder::AddTexCoord(UV t) {
    mesh_.texCoords.push_back(
        {uvLo_.u + t.u * (uvHi_.u - uvLo_.u), uvLo_.v + t.v * (uvHi_.v - uvLo_.v)});
    return static_cast<std::uint16_t>(mesh_.texCoords.size() - 1);
}

void MeshBuilder::Triangle(Vec3 a, Vec3 b, Vec3 c, UV ta, UV tb, UV tc) {
    Vec3 pa = xform_.Point(a), pb = xform_.Point(b), pc = xform_.Point(c);
    if (Mirrored()) {
        std::swap(pb, pc);
        // Texture coordinates swap along with their corners, or the picture would shear across the
        // face.
        std::swap(tb, tc);
    }
    // The length is twice the placed triangle's area. Testing before anything is appended keeps
    // unused vertices out of the mesh.
    if (Length((pc - pa).Cross(pb - pa)) < 1e-6f) return;
    Face f;
    f.v[0] = AddVertex(pa);
    f.v[1] = AddVertex(pb);
    f.v[2] = AddVertex(pc);
    f.t[0] = AddTexCoord(ta);
    f.t[1] = AddTexCoord(tb);
    f.t[2] = AddTexCoord(tc);
    mesh_.faces.push_back(f);
}

// Splits along the diagonal a–c. If two neighbouring corners coincide, one half has no area and
// Triangle drops it, leaving a single triangle.
void MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, UV ta, UV tb, UV tc, UV td) {
    Triangle(a, b, c, ta, tb, tc);
    Triangle(a, c, d, ta, tc, td);
}

// The test runs on local corners, before placement, so `outward` must be local too. Only its sign
// counts, so it need not have unit length.
void MeshBuilder::TriangleFacing(Vec3 a, Vec3 b, Vec3 c, UV ta, UV tb, UV tc, Vec3 outward) {
    if ((c - a).Cross(b - a).Dot(outward) < 0.0f) {
        Triangle(a, c, b, ta, tc, tb);
    } else {
        Triangle(a, b, c, ta, tb, tc);
    }
}

void MeshBuilder::QuadFacing(Vec3 a, Vec3 b, Vec3 c, Vec3 d, UV ta, UV tb, UV tc, UV td, Vec3 outward) {
    TriangleFacing(a, b, c, ta, tb, tc, outward);
    TriangleFacing(a, c, d, ta, tc, td, outward);
}

// Faces go through Quad untested, so their side follows from the corner table, which relies on lo
// lying below hi on each axis.
void MeshBuilder::Box(Vec3 lo, Vec3 hi, UvMode mode, float tile, BoxFacing facing, int faces) {
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    // Each face: four corners counter-clockwise from outside, starting bottom left as seen
    // from outside, with the face's width and height for world-scaled texture coordinates.
    struct Side {
        int bit;
        Vec3 c[4];
        float w, h;
    };
    const Side sides[6] = {
        {kFacePlusX, {{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}}, z1 - z0, y1 - y0},
        {kFaceMinusX, {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}, z1 - z0, y1 - y0},
        {kFacePlusY, {{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}}, x1 - x0, z1 - z0},
        {kFaceMinusY, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, x1 - x0, z1 - z0},
        {kFacePlusZ, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, x1 - x0, y1 - y0},
        {kFaceMinusZ, {{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}}, x1 - x0, y1 - y0},
    };
    for (const Side& s : sides) {
        if ((faces & s.bit) == 0) continue;
        float u = 1.0f, v = 1.0f;
        if (mode == UvMode::kWorld) {
            // A side 40 wide with tile 20 gets u = 2, two repeats. Lengths are local, so a scaling
            // placement stretches the picture; tile must not be zero.
            u = s.w / tile;
            v = s.h / tile;
        }
        const UV t0{0, 0}, t1{u, 0}, t2{u, v}, t3{0, v};
        if (facing == BoxFacing::kInward) {
            // Starting from the other bottom corner reverses the winding and still keeps the
            // picture upright and unmirrored when seen from within.
            Quad(s.c[1], s.c[0], s.c[3], s.c[2], t0, t1, t2, t3);
        } else {
            Quad(s.c[0], s.c[1], s.c[2], s.c[3], t0, t1, t2, t3);
        }
    }
}

// Needs at least three segments: with two, d0 and d1 are opposite and their sum gives no direction
// for `mid`.
void MeshBuilder::Frustum(Vec3 base, float r0, float r1, float height, int segments, bool caps) {
    const Vec3 top = base + Vec3{0, height, 0};
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * kPi * i / segments, a1 = 2.0f * kPi * (i + 1) / segments;
        const Vec3 d0{std::cos(a0), 0, -std::sin(a0)}, d1{std::cos(a1), 0, -std::sin(a1)};
        // The last segment ends at u = 1 instead of returning to 0, so the picture does not run
        // backwards across the seam.
        const float u0 = static_cast<float>(i) / segments,
                    u1 = static_cast<float>(i + 1) / segments;
        const Vec3 mid = Normalized(d0 + d1);
        // Perpendicular to the slanted side: for r0 = 2, r1 = 1, height 3 the side runs (−1, 3) in
        // radius and height, the slope is (3, 1), and their dot product is 0.
        const Vec3 slope{mid.x * height, r0 - r1, mid.z * height};
        QuadFacing(base + d0 * r0, base + d1 * r0, top + d1 * r1, top + d0 * r1, {u0, 0}, {u1, 0},
                   {u1, 1}, {u0, 1}, slope);
        if (caps) {
            const UV c{0.5f, 0.5f};
            // Fits the cap into the picture's inscribed circle: direction +x maps to (1, 0.5), −z
            // to (0.5, 1).
            const UV e0{0.5f + 0.5f * d0.x, 0.5f - 0.5f * d0.z};
            const UV e1{0.5f + 0.5f * d1.x, 0.5f - 0.5f * d1.z};
            if (r1 > 0.0f) TriangleFacing(top, top + d0 * r1, top + d1 * r1, c, e0, e1, {0, 1, 0});
            if (r0 > 0.0f) {
                TriangleFacing(base, base + d0 * r0, base + d1 * r0, c, e0, e1, {0, -1, 0});
            }
        }
    }
}

void MeshBuilder::Sphere(Vec3 center, Vec3 radii, int slices, int stacks) {
    auto point = [&](int i, int j) {
        const float theta = kPi * j / stacks;  // from the top
        const float phi = 2.0f * kPi * i / slices;
        const Vec3 unit{std::sin(theta) * std::cos(phi), std::cos(theta),
                      -std::sin(theta) * std::sin(phi)};
        return Vec3{center.x + radii.x * unit.x, center.y + radii.y * unit.y,
                  center.z + radii.z * unit.z};
    };
    for (int j = 0; j < stacks; ++j) {
        for (int i = 0; i < slices; ++i) {
            const Vec3 a = point(i, j + 1), b = point(i + 1, j + 1), c = point(i + 1, j),
                     d = point(i, j);
            const float u0 = static_cast<float>(i) / slices,
                        u1 = static_cast<float>(i + 1) / slices;
            const float v0 = 1.0f - static_cast<float>(j + 1) / stacks,
                        v1 = 1.0f - static_cast<float>(j) / stacks;
            // Points from the centre to the middle of the patch. With unequal radii this is not
            // the exact normal, but its sign is enough to tell the sides apart.
            const Vec3 out = (a + b + c + d) * 0.25f - center;
            QuadFacing(a, b, c, d, {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, out);
        }
    }
}

namespace {

// Twice the signed area of o, a, b: positive for a left turn, zero when they lie on one line.
float Cross2(UV o, UV a, UV b) { return (a.u - o.u) * (b.v - o.v) - (a.v - o.v) * (b.u - o.u); }

// Expects a, b, c counter-clockwise; points on the border count as inside.
bool InsideTriangle(UV p, UV a, UV b, UV c) {
    return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

// Ear clipping of a simple counter-clockwise polygon; returns index triples.
std::vector<int> Triangulate(const std::vector<UV>& poly) {
    std::vector<int> idx(poly.size()), out;
    for (std::size_t i = 0; i < poly.size(); ++i) idx[i] = static_cast<int>(i);
    int guard = 0;
    while (idx.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        for (std::size_t i = 0; i < idx.size(); ++i) {
            const int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i],
                      ic = idx[(i + 1) % idx.size()];
            // Reflex and straight corners cannot be ears. Passing this test also gives
            // InsideTriangle the order it expects.
            if (Cross2(poly[ia], poly[ib], poly[ic]) <= 0) continue;
            bool ear = true;
            for (int k : idx) {
                if (k == ia || k == ib || k == ic) continue;
                if (InsideTriangle(poly[k], poly[ia], poly[ib], poly[ic])) {
                    ear = false;
                    break;
                }
            }
            if (!ear) continue;
            out.insert(out.end(), {ia, ib, ic});
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            // The erase shifted the positions, so the search restarts. A square 0, 1, 2, 3 yields
            // (3, 0, 1) first, then the remaining (1, 2, 3).
            break;
        }
        // Without an ear the remaining corners get no triangles; those already found are still
        // returned.
        if (!clipped) break;
    }
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
    return out;
}

}  // namespace

void MeshBuilder::Extrude(const std::vector<UV>& outline, float z0, float z1, float tile) {
    const std::vector<int> tris = Triangulate(outline);
    auto capUv = [&](UV p) { return UV{p.u / tile, p.v / tile}; };
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        const UV a = outline[tris[i]], b = outline[tris[i + 1]], c = outline[tris[i + 2]];
        Triangle({a.u, a.v, z1}, {b.u, b.v, z1}, {c.u, c.v, z1}, capUv(a), capUv(b), capUv(c));
        // The cap at z0 swaps b and c so that it looks the opposite way to the one at z1.
        Triangle({a.u, a.v, z0}, {c.u, c.v, z0}, {b.u, b.v, z0}, capUv(a), capUv(c), capUv(b));
    }
    // Carries the texture on around the corners: a 4 by 2 rectangle with tile 2 has edges starting
    // at u = 0, 2, 3 and 5, ending at 6.
    float run = 0.0f;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const UV a = outline[i], b = outline[(i + 1) % outline.size()];
        const float len = std::hypot(b.u - a.u, b.v - a.v);
        const float ua = run / tile, ub = (run + len) / tile, va = z0 / tile, vb = z1 / tile;
        // Counter-clockwise outline: the outside of edge a→b lies to its right.
        Quad({a.u, a.v, z0}, {b.u, b.v, z0}, {b.u, b.v, z1}, {a.u, a.v, z1}, {ua, va}, {ub, va},
             {ub, vb}, {ua, vb});
        run += len;
    }
}

MeshData MeshBuilder::Take() {
    MeshData out = std::move(mesh_);
    // Resets the moved-from mesh and restores its material, so the builder can start another;
    // placement and texture window stay as set.
    mesh_ = MeshData{};
    mesh_.material = out.material;
    return out;
}

NodeData MeshNode(MeshData mesh) {
    NodeData node;
    node.type = NodeType::kMesh;
    node.mesh = std::move(mesh);
    return node;
}

// Carries no mesh itself; the organ scene starts with an empty one and appends its parts as
// children.
NodeData DummyNode(std::vector<NodeData> children) {
    NodeData node;
    node.type = NodeType::kDummy;
    node.children = std::move(children);
    return node;
}

}  // namespace forge::scenery
