// What the forge leaves out of the hall because no camera can see it: the test of a closed
// mesh, faces seen only from behind and the shadow of a slab on a wall, each on a table of
// cases; then the hall itself: every still mesh is closed (the show culls its hidden faces) or
// has no face that every camera sees from behind, nothing stands in the places the stage, the
// curtain and the screen frame hide, and every figure is a closed solid.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scenes/figure.h"
#include "scenes/hall_layout.h"
#include "scenes/mesh_builder.h"
#include "scenes/scene_kit.h"
#include "scenes/sight.h"

namespace fs = forge::scenery;
namespace L = forge::scenery::layout;

namespace {

// Runs one case's build function on a fresh builder with material index 0 and returns the mesh
// taken out of it. The function is called before Built returns, so a lambda may capture the
// caller's locals by reference.
fs::MeshData Built(const std::function<void(fs::MeshBuilder&)>& build) {
    fs::MeshBuilder mb(0);
    build(mb);
    return mb.Take();
}

TEST(ForgeSightTest, ClosedMeshesAreTheOnesTheShowCulls) {
    struct Case {
        const char* name;
        std::function<void(fs::MeshBuilder&)> build;
        bool closed;
    };
    const Case cases[] = {
        {"a whole box",
         [](fs::MeshBuilder& mb) {
             mb.Box({0, 0, 0}, {1, 2, 3});
         },
         true},
        {"two boxes apart",
         [](fs::MeshBuilder& mb) {
             mb.Box({0, 0, 0}, {1, 1, 1});
             // This box stands on the other's top, y = 1, but its corners lie inside that face.
             // The two solids touch without sharing a corner or an edge, so each still closes by
             // itself.
             mb.Box({0.5f, 1, 0.2f}, {0.8f, 2, 0.6f});
         },
         true},
        {"a box without its bottom",
         [](fs::MeshBuilder& mb) {
             // Clearing one bit of the face mask leaves ten triangles. The four edges round the
             // bottom then border one triangle instead of two.
             mb.Box({0, 0, 0}, {1, 1, 1}, fs::UvMode::kPerFace, 1, fs::BoxFacing::kOutward,
                    fs::kAllFaces & ~fs::kFaceMinusY);
         },
         false},
        {"two boxes sharing an edge",
         [](fs::MeshBuilder& mb) {
             // These boxes meet over the whole square x = 1, so each side of that square borders
             // four triangles, two from either box. The table wants such a mesh read as open,
             // which matters when solids are placed flush in one mesh.
             mb.Box({0, 0, 0}, {1, 1, 1});
             mb.Box({1, 0, 0}, {2, 1, 1});
         },
         false},
        {"a room seen from within",
         [](fs::MeshBuilder& mb) {
             // Every edge here is still shared by two triangles; just the winding differs. A
             // closed mesh must therefore also face outwards to pass.
             mb.Box({0, 0, 0}, {1, 1, 1}, fs::UvMode::kPerFace, 1, fs::BoxFacing::kInward);
         },
         false},
        {"a box turned and moved",
         [](fs::MeshBuilder& mb) {
             // The turn gives corners that are not round numbers, and neighbouring faces must
             // still be found to meet at them.
             mb.SetXform(fs::Xform::TurnY({3, 1, -2}, 0.7f));
             mb.Box({0, 0, 0}, {1, 2, 3});
         },
         true},
        {"a single quad",
         [](fs::MeshBuilder& mb) {
             mb.Quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
         },
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fs::IsClosed(Built(c.build)), c.closed) << c.name;
    }
}

TEST(ForgeSightTest, OnlyFacesThatEveryEyeSeesFromBehindAreDropped) {
    // A unit box: the eyes above and in front see its top and its front (+z); the rest faces
    // away from all of them.
    struct Case {
        const char* name;
        std::vector<Vec3> eyes;
        std::size_t kept;  // triangles
    };
    // Each side of the box is two triangles. The eye at (0.5, 5, 5) is above y = 1 and beyond z =
    // 1, but between the x sides, so it keeps 2 + 2 = 4; the eye at x = -5 adds the side x = 0 and
    // makes 6. An eye lying in the plane of a face does not count as behind it.
    const Case cases[] = {
        {"one eye above and in front", {{0.5f, 5, 5}}, 4},
        {"eyes on both sides", {{0.5f, 5, 5}, {-5, 0.5f, 0.5f}}, 6},
        {"an eye in the plane of a face keeps it", {{0.5f, 1, 5}}, 4},
        {"an eye inside sees every face from behind", {{0.5f, 0.5f, 0.5f}}, 0},
    };
    for (const Case& c : cases) {
        fs::MeshData box = Built([](fs::MeshBuilder& mb) { mb.Box({0, 0, 0}, {1, 1, 1}); });
        // The mesh is changed in place and the return value counts triangles, so dropped and kept
        // must add up to the box's 12.
        const std::size_t dropped = fs::DropFacesSeenOnlyFromBehind(box, c.eyes, 0.0f);
        EXPECT_EQ(box.faces.size(), c.kept) << c.name;
        EXPECT_EQ(dropped + c.kept, 12u) << c.name;
        // Dropping faces may also renumber what is left, so the remaining indices must still fit
        // the vertex and texture coordinate lists.
        for (const fs::Face& f : box.faces) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_LT(f.v[k], box.vertices.size()) << c.name;
                ASSERT_LT(f.t[k], box.texCoords.size()) << c.name;
            }
        }
    }
}

TEST(ForgeSightTest, SlabHidesWhatEveryEyeSeesBehindIt) {
    // A slab [-1, 1]² at z = 0 and a wall at z = -1: from z = 1 its shadow is twice as wide.
    const fs::Box slab{{-1, -1, 0}, {1, 1, 0}};
    struct Case {
        const char* name;
        std::vector<Vec3> eyes;
        bool hidden;
        float x0, x1, y0, y1;
    };
    // An eye at z = 1 is 1 from the slab and 2 from the wall, so an edge at x lands at eye + 2 *
    // (x - eye). The eye at x = -1 shades -1 to 3 and the one at x = 1 shades -3 to 1; what both
    // miss is the overlap, -1 to 1. Eyes at -5 and 5 shade 3 to 7 and -7 to -3, which do not meet.
    const Case cases[] = {
        {"one eye straight in front", {{0, 0, 1}}, true, -2, 2, -2, 2},
        {"two eyes side by side", {{-1, 0, 1}, {1, 0, 1}}, true, -1, 1, -2, 2},
        {"eyes too far apart", {{-5, 0, 1}, {5, 0, 1}}, false, 0, 0, 0, 0},
        {"an eye behind the slab", {{0, 0, 1}, {0, 0, -0.5f}}, false, 0, 0, 0, 0},
        {"no eyes", {}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const fs::Box shadow = fs::ShadowOnPlaneZ(slab, -1.0f, c.eyes, 0.0f);
        // An empty shadow comes back as a box without extent in x or y. With no eyes the answer
        // must also be empty, not the whole wall.
        const bool hidden = shadow.min.x < shadow.max.x && shadow.min.y < shadow.max.y;
        ASSERT_EQ(hidden, c.hidden) << c.name;
        if (!hidden) continue;
        EXPECT_FLOAT_EQ(shadow.min.x, c.x0) << c.name;
        EXPECT_FLOAT_EQ(shadow.max.x, c.x1) << c.name;
        EXPECT_FLOAT_EQ(shadow.min.y, c.y0) << c.name;
        EXPECT_FLOAT_EQ(shadow.max.y, c.y1) << c.name;
    }
}

// The hall's meshes that never move: no track on them or above them.
void CollectStillMeshes(const fs::NodeData& node, std::vector<const fs::MeshData*>& out) {
    // A track moves the node and all below it, so the walk stops here and leaves out the children
    // too.
    if (!node.positionKeys.empty() || !node.rotationKeys.empty() || !node.scaleKeys.empty()) {
        return;
    }
    // The list holds pointers into the scene, so the scene must outlive it and keep its nodes in
    // place.
    if (node.type == fs::NodeType::kMesh) out.push_back(&node.mesh);
    for (const fs::NodeData& child : node.children) CollectStillMeshes(child, out);
}

// Builds the hall and the list of camera eyes once for both hall tests. They share these objects,
// so a test must read them without changing them.
class ForgeHallSightTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        hall_ = new fs::BuiltScene(fs::BuildPartyPlace());
        eyes_ = new std::vector<Vec3>(fs::CameraEyes(10));
    }
    static void TearDownTestSuite() {
        delete hall_;
        delete eyes_;
    }
    static std::vector<const fs::MeshData*> StillMeshes() {
        std::vector<const fs::MeshData*> meshes;
        for (const fs::NodeData& root : hall_->scene.roots) CollectStillMeshes(root, meshes);
        return meshes;
    }
    static fs::BuiltScene* hall_;
    static std::vector<Vec3>* eyes_;
};
fs::BuiltScene* ForgeHallSightTest::hall_ = nullptr;
std::vector<Vec3>* ForgeHallSightTest::eyes_ = nullptr;

TEST_F(ForgeHallSightTest, StillMeshesAreClosedOrShowEveryFaceToSomeCamera) {
    // Both size checks guard against an empty pass: with hardly any meshes the loop below would
    // prove nothing, and with few eyes the answer would not speak for the camera routes.
    ASSERT_GT(eyes_->size(), 1000u);
    const std::vector<const fs::MeshData*> meshes = StillMeshes();
    ASSERT_GT(meshes.size(), 10u);
    std::size_t closed = 0;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        const fs::MeshData& mesh = *meshes[i];
        if (fs::IsClosed(mesh)) {
            ++closed;
            // A closed solid naturally has sides turned away from the cameras, so its faces are
            // left out of the count.
            continue;
        }
        std::size_t unseen = 0;
        for (const fs::Face& f : mesh.faces) {
            if (fs::SeenOnlyFromBehind(mesh, f, *eyes_, 0.0f)) ++unseen;
        }
        EXPECT_EQ(unseen, 0u) << "still mesh " << i << " (material " << mesh.material
                              << ") is open and has faces every camera sees from behind";
    }
    // The big solids (stage, truss, tables, computers, chairs, people, beams) are closed.
    EXPECT_GE(closed, 8u);
}

TEST_F(ForgeHallSightTest, NothingIsBuiltWhereTheStageCurtainAndFrameHideIt) {
    const float frameZ = L::kScreenZ - 2.0f, curtainZ = L::kHallBack + 1.0f;
    struct Hidden {
        const char* name;
        fs::Box region;  // a face whose centre lies in it, facing `normal`, is never seen
        Vec3 normal;
    };
    // Each region is a plane thickened by 0.01 to both sides, so that rounding in a vertex does
    // not carry a face out of it. The normal keeps apart faces that lie in the same plane but look
    // another way.
    const Hidden places[] = {
        {"the wall behind the curtain",
         {{L::kHallLeft, L::kFloor, L::kHallBack - 0.01f},
          {L::kHallRight, L::kCeiling, L::kHallBack + 0.01f}},
         {0, 0, 1}},
        {"the floor under the stage",
         {{L::kStageLeft, L::kFloor - 0.01f, L::kHallBack},
          {L::kStageRight, L::kFloor + 0.01f, L::kStageFront}},
         {0, 1, 0}},
        {"the curtain behind the screen",
         {{L::kScreenLeft, L::kScreenBottom, curtainZ - 0.01f},
          {L::kScreenRight, L::kScreenTop, curtainZ + 0.01f}},
         {0, 0, 1}},
        {"the curtain inside the stage",
         {{L::kStageLeft, L::kFloor, curtainZ - 0.01f},
          {L::kStageRight, L::kStageTop, curtainZ + 0.01f}},
         {0, 0, 1}},
    };
    // The curtain has to hang behind the frame for the screen to hide it; if the layout moves
    // either one, the third region loses its meaning.
    ASSERT_LT(curtainZ, frameZ);
    for (const fs::MeshData* mesh : StillMeshes()) {
        for (const fs::Face& f : mesh->faces) {
            const Vec3 a = mesh->vertices[f.v[0]], b = mesh->vertices[f.v[1]],
                     c = mesh->vertices[f.v[2]];
            // A face belongs to a place by its centre alone, so a neighbour that merely touches
            // the border is not reported.
            const Vec3 centre = (a + b + c) * (1.0f / 3.0f);
            // The order of the operands sets which way n points; swapped, the test below would
            // match the backs of faces. A dot product above 0.99 allows a tilt of about 8 degrees.
            const Vec3 n = fs::Normalized((c - a).Cross(b - a));
            for (const Hidden& h : places) {
                EXPECT_FALSE(h.region.Contains(centre, 0.0f) && n.Dot(h.normal) > 0.99f)
                    << "a face on " << h.name << " at (" << centre.x << ", " << centre.y << ", "
                    << centre.z << ")";
            }
        }
    }
}

TEST(ForgeSightTest, FiguresAreClosedAndFarOnesCheaper) {
    struct Case {
        const char* name;
        std::function<void(fs::MeshBuilder&, const fs::FigureLook&)> build;
        bool cheaperFar;  // an arm is one sleeve and one hand either way
    };
    const Case cases[] = {
        {"standing",
         [](fs::MeshBuilder& mb, const fs::FigureLook& l) {
             fs::AddStandingFigure(mb, fs::Xform::TurnY({3, 0, -2}, 0.4f), l);
         },
         true},
        {"cheering",
         [](fs::MeshBuilder& mb, const fs::FigureLook& l) {
             fs::AddStandingFigure(mb, fs::Xform(), l, fs::Arms::kUp);
         },
         true},
        {"seated",
         [](fs::MeshBuilder& mb, const fs::FigureLook& l) {
             fs::AddSeatedFigure(mb, fs::Xform::At({1, 0, 1}), l);
         },
         true},
        {"arm", [](fs::MeshBuilder& mb, const fs::FigureLook& l) { fs::AddArm(mb, {}, l); }, false},
    };
    for (const Case& c : cases) {
        fs::FigureLook look;
        // The look is captured by reference, but the mesh is finished before far is set, so the
        // two meshes differ by that one flag.
        const fs::MeshData near = Built([&](fs::MeshBuilder& mb) { c.build(mb, look); });
        look.far = true;
        const fs::MeshData far = Built([&](fs::MeshBuilder& mb) { c.build(mb, look); });
        // A figure passes only if its parts are closed and no two of them share an edge, as the
        // flush boxes above show.
        EXPECT_TRUE(fs::IsClosed(near)) << c.name;
        EXPECT_TRUE(fs::IsClosed(far)) << c.name << " (far)";
        if (c.cheaperFar) {
            EXPECT_LT(far.faces.size(), near.faces.size()) << c.name;
        } else {
            EXPECT_EQ(far.faces.size(), near.faces.size()) << c.name;
        }
    }
}

}  // namespace
