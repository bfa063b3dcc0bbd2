// The forge's scene and camera writers read back through the show's own loaders, and the
// forge's copy of the key-track spline agrees with the show's.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "anim/camera_route.h"
#include "anim/key_track.h"
#include "cameras/camera_routes.h"
#include "cameras/key_spline.h"
#include "scene/scene.h"
#include "scenes/mesh_builder.h"
#include "support/scratch_folder.h"
#include "support/warning_catcher.h"
#include "support/working_folder.h"
#include "writers/sgc_writer.h"
#include "writers/sgo_writer.h"

namespace fs = forge::scenery;

namespace {

// A scene that uses every part of the format: a mesh with texture coordinates, one without,
// a dummy, a node of no type, children, all three kinds of keys, two materials.
fs::SceneData SampleScene() {
    fs::SceneData scene;
    // The four numbers differ so that two swapped fields would show when they are read back as
    // param0, param1, uScale and vScale.
    scene.materials.push_back({0.5f, 0.25f, 3.0f, 2.0f, "a.jpg"});
    scene.materials.push_back({1.0f, 1.0f, 1.0f, 1.0f, "b.jpg"});

    // The builder's argument is the material index; the test later expects this mesh to point at
    // the second material.
    fs::MeshBuilder box(1);
    box.Box({0, 0, 0}, {1, 2, 3});
    fs::NodeData textured = fs::MeshNode(box.Take());
    textured.positionKeys = {{0, {1, 2, 3}}, {500, {4, 5, 6}}};
    textured.scaleKeys = {{250, {2, 2, 2}}};

    fs::NodeData plain;
    plain.type = fs::NodeType::kMesh;
    plain.mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The face carries texture indices although the mesh has no texture coordinates. With an empty
    // list they refer to nothing and must not make the writer refuse the scene.
    plain.mesh.faces = {{{0, 1, 2}, {0, 0, 0}}};
    plain.mesh.material = fs::kNoMaterial;

    fs::NodeData dummy = fs::DummyNode({textured, plain});
    dummy.rotationKeys = {{0, 0.5f, {0, 1, 0}}, {1000, 0.25f, {1, 0, 0}}};
    fs::NodeData nothing;
    // This node has no object of its own but does have a child, so the reader has to go on to the
    // children even for the empty type.
    nothing.type = fs::NodeType::kEmpty;
    nothing.children.push_back(fs::DummyNode());
    scene.roots = {dummy, nothing};
    return scene;
}

TEST(ForgeSceneWriterTest, LoaderReadsBackEveryRecordAndNothingMore) {
    const fs::SceneData scene = SampleScene();
    const std::vector<std::uint8_t> bytes = fs::EncodeScene(scene);
    ScratchFolder folder;
    const std::string path = folder.Write("sample.sgo", bytes);
    // The catcher must exist before Parse runs. It is checked before the shortened file is parsed,
    // since it is still in scope then and a complaint about that file would count too.
    WarningCatcher warnings;
    Scene loaded;
    ASSERT_TRUE(loaded.Parse(path.c_str(), 32));
    EXPECT_TRUE(warnings.warnings.empty());

    // Every byte is needed: one byte less and the loader finds the file short.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 1);
    const std::string cutPath = folder.Write("cut.sgo", cut);
    Scene shortScene;
    EXPECT_FALSE(shortScene.Parse(cutPath.c_str(), 32));

    // The counts are asserted, not just expected, because the lines below index into these lists.
    ASSERT_EQ(loaded.roots.size(), 2u);
    ASSERT_EQ(loaded.materials.size(), 2u);
    EXPECT_EQ(loaded.materials[0].param0, 0.5f);
    EXPECT_EQ(loaded.materials[0].param1, 0.25f);
    EXPECT_EQ(loaded.materials[0].uScale, 3.0f);
    EXPECT_EQ(loaded.materials[0].vScale, 2.0f);
    EXPECT_EQ(loaded.materials[1].textureName, "b.jpg");

    const SceneNode& dummy = loaded.roots[0];
    EXPECT_EQ(dummy.type, SceneNode::kDummyType);
    ASSERT_TRUE(dummy.animation->rotationTrack);
    EXPECT_EQ(dummy.animation->rotationTrack->count(), 2u);
    EXPECT_EQ(dummy.animation->rotationTrack->GetKey(1).time, 1000u);
    EXPECT_FALSE(dummy.animation->positionTrack);
    ASSERT_EQ(dummy.children.size(), 2u);

    const Mesh* textured = dummy.children[0].mesh();
    ASSERT_NE(textured, nullptr);
    EXPECT_EQ(textured->faces.size(), 12u);
    EXPECT_EQ(textured->texCoords.size(), scene.roots[0].children[0].mesh.texCoords.size());
    // The index from the file has become a pointer into the loaded scene's own material list; a
    // mesh without a material gets null.
    EXPECT_EQ(textured->material, &loaded.materials[1]);
    const NodeAnimation& anim = *dummy.children[0].animation;
    ASSERT_TRUE(anim.positionTrack && anim.scaleTrack);
    EXPECT_EQ(anim.positionTrack->GetKey(1).time, 500u);
    EXPECT_EQ(anim.positionTrack->GetKey(1).position.z, 6.0f);
    EXPECT_EQ(anim.scaleTrack->GetKey(0).scale.x, 2.0f);

    const Mesh* plain = dummy.children[1].mesh();
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->texCoords.empty());
    EXPECT_EQ(plain->material, nullptr);
    // The sample gives no normal, so it follows from the corner order: (1, 0, 0) then (0, 1, 0)
    // gives +z. A reversed winding would read -1.
    EXPECT_NEAR(plain->faces[0].normal.z, 1.0f, 1e-6f);

    EXPECT_EQ(loaded.roots[1].type, 0u);
    EXPECT_EQ(loaded.roots[1].object, nullptr);
    ASSERT_EQ(loaded.roots[1].children.size(), 1u);
    EXPECT_EQ(loaded.roots[1].children[0].type, SceneNode::kDummyType);
}

TEST(ForgeSceneWriterTest, RefusesIndicesOutOfRange) {
    struct Case {
        const char* name;
        std::uint16_t vertex, texCoord, material;
    };
    // Each row sets one index to the length of its list, the first value out of range: 3 for three
    // vertices, 1 for one texture coordinate or one material. The other indices are valid, so a
    // refusal can come from that one alone.
    const Case cases[] = {
        {"vertex", 3, 0, 0},
        {"texture coordinate", 0, 1, 0},
        {"material", 0, 0, 1},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::SceneData scene;
        scene.materials.push_back({1, 1, 1, 1, "a.jpg"});
        fs::NodeData node;
        node.type = fs::NodeType::kMesh;
        node.mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        node.mesh.texCoords = {{0, 0}};
        // The bad index sits in the last corner, so a check that stops at the first corner would
        // let it through.
        node.mesh.faces = {{{0, 1, c.vertex}, {0, 0, c.texCoord}}};
        node.mesh.material = c.material;
        scene.roots.push_back(node);
        EXPECT_FALSE(fs::WriteSceneFile(folder.Path("bad.sgo"), scene));
    }
}

// Signed volume of a closed mesh with the loader's winding (P1 − P0) × (P2 − P0): positive
// when every face looks outwards.
double SignedVolume(const fs::MeshData& mesh) {
    double volume = 0.0;
    for (const fs::Face& f : mesh.faces) {
        const Vec3 a = mesh.vertices[f.v[0]], b = mesh.vertices[f.v[1]],
                     c = mesh.vertices[f.v[2]];
        // Each triangle and the origin span a tetrahedron whose signed volume is a sixth of this
        // product. Over a closed mesh the parts outside the solid cancel, so the origin may lie
        // anywhere. Swapping c and b would turn the sign of the result.
        volume += a.Dot(c.Cross(b)) / 6.0;
    }
    return volume;
}

TEST(ForgeMeshBuilderTest, SolidsFaceOutwards) {
    struct Case {
        const char* name;
        void (*build)(fs::MeshBuilder&);
        double volume;
        double tolerance;
    };
    // The volumes are those of the ideal solids. A 64-sided cylinder of radius 1 and height 2
    // holds about 6.273 against 2π = 6.283, 0.16 % less, hence the wider tolerance for round
    // shapes. The L is 3 * 1 + 1 * 2 = 5 in area and 2 deep, which makes 10.
    const Case cases[] = {
        {"box",
         [](fs::MeshBuilder& m) {
             m.Box({1, 2, 3}, {3, 5, 7});
         },
         24.0, 1e-4},
        {"box seen from inside",
         [](fs::MeshBuilder& m) {
             m.Box({0, 0, 0}, {2, 2, 2}, fs::UvMode::kWorld, 1.0f, fs::BoxFacing::kInward);
         },
         -8.0, 1e-4},
        {"cylinder",
         [](fs::MeshBuilder& m) {
             m.Cylinder({0, 0, 0}, 1.0f, 2.0f, 64);
         },
         2.0 * M_PI, 0.02},
        {"cone",
         [](fs::MeshBuilder& m) {
             m.Frustum({5, 0, 0}, 1.0f, 0.0f, 3.0f, 64);
         },
         M_PI, 0.02},
        {"sphere",
         [](fs::MeshBuilder& m) {
             m.Sphere({0, 1, 0}, {1, 1, 1}, 48, 24);
         },
         4.0 / 3.0 * M_PI, 0.05},
        {"extruded L",
         [](fs::MeshBuilder& m) {
             m.Extrude({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 0.0f, 2.0f, 1.0f);
         },
         10.0, 1e-4},
        {"box in a mirrored placement",
         [](fs::MeshBuilder& m) {
             fs::Xform mirror;
             // Mirroring one axis turns every triangle inside out unless the builder reverses the
             // winding to match. The volume must stay +1; -1 would mean that it did not.
             mirror.ax = {-1, 0, 0};
             m.SetXform(mirror);
             m.Box({0, 0, 0}, {1, 1, 1});
         },
         1.0, 1e-4},
        {"box turned about y",
         [](fs::MeshBuilder& m) {
             m.SetXform(fs::Xform::TurnY({4, 0, 4}, 0.7f));
             m.Box({0, 0, 0}, {1, 2, 3});
         },
         6.0, 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::MeshBuilder builder(0);
        c.build(builder);
        const fs::MeshData mesh = builder.Take();
        // The tolerance is a share of the volume, so the box of 24 may be off by 0.0024. The
        // absolute value keeps the allowance positive for the inward box at -8.
        EXPECT_NEAR(SignedVolume(mesh), c.volume, c.tolerance * std::fabs(c.volume) + 1e-6);
        // The volume says nothing about texture coordinates, so their indices are checked here
        // along with those of the vertices.
        for (const fs::Face& f : mesh.faces) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_LT(f.v[k], mesh.vertices.size());
                ASSERT_LT(f.t[k], mesh.texCoords.size());
            }
        }
    }
}

TEST(ForgeCameraWriterTest, CameraSetLoadsRouteAsWritten) {
    std::vector<fs::CameraTrack> cameras(3);
    const std::uint32_t starts[3] = {0, 5000, 12000};
    for (int i = 0; i < 3; ++i) {
        cameras[i].label = "shot" + std::to_string(i);
        cameras[i].startMs = starts[i];
        // The eye's x is the camera's number and the times are offset by its start, so keys from
        // another camera would be noticed.
        cameras[i].eye = {{starts[i], {float(i), 2, 3}}, {starts[i] + 4000, {float(i), 5, 6}}};
        cameras[i].target = {{starts[i], {0, 0, -10}}};
    }
    WorkingFolder folder;
    ASSERT_TRUE(fs::WriteCameraRoute("route", cameras));
    // Camera 1 has two eye keys and one target key, three keys of 16 bytes, so its file is 54
    // bytes long. The name comes from the camera's place in the list, not from its label, which is
    // shot1.
    EXPECT_EQ(std::filesystem::file_size("route/cam1.sgc"), 6u + 16u * 3u);

    // Load is given a bare file name, which is looked up in the current folder, so the test steps
    // into the route's folder first.
    std::filesystem::current_path("route");
    WarningCatcher warnings;
    CameraSet set;
    set.Load("cameras_time.cfg");
    // Stepping back out comes before the assertion on the count, which could end the test and
    // leave the process in the route's folder.
    std::filesystem::current_path("..");
    EXPECT_TRUE(warnings.warnings.empty());
    ASSERT_EQ(set.count(), 3u);
    EXPECT_EQ(set.startTimes[1], 5000u);
    EXPECT_EQ(set.startTimes[2], 12000u);
    // A camera takes over just after its start time, not at it. At 0 none is active yet, which
    // reads as -1; at 12000 camera 1 still holds, and camera 2 follows at 12001.
    EXPECT_EQ(set.CameraAt(0.0f), -1);
    EXPECT_EQ(set.CameraAt(6000.0f), 1);
    EXPECT_EQ(set.CameraAt(12000.0f), 1);
    EXPECT_EQ(set.CameraAt(12001.0f), 2);
    ASSERT_EQ(set.cameras[2].eyeTrack.count(), 2u);
    EXPECT_EQ(set.cameras[2].eyeTrack.GetKey(1).time, 16000u);
    EXPECT_EQ(set.cameras[2].eyeTrack.GetKey(1).position.y, 5.0f);
    EXPECT_EQ(set.cameras[2].targetTrack.GetKey(0).position.z, -10.0f);
}

TEST(ForgeCameraWriterTest, RefusesCameraWithoutKeysOrWithSpaceInLabel) {
    WorkingFolder folder;
    // Each track has one reason to be refused: this one has a good label and a target key but no
    // eye keys, the next has both kinds of key but a space in its label.
    fs::CameraTrack noKeys{"cam0", 0, {}, {{0, {0, 0, 0}}}};
    EXPECT_FALSE(fs::WriteCameraRoute("a", {noKeys}));
    fs::CameraTrack spaced{"cam 0", 0, {{0, {0, 0, 0}}}, {{0, {0, 0, -1}}}};
    EXPECT_FALSE(fs::WriteCameraRoute("b", {spaced}));
}

TEST(ForgeCameraCheckTest, FindsEyesInObjectsOutsideTheHallAndTimingFaults) {
    // Makes a 4000 ms route of two cameras: the first moves from eye[0] to eye[1] until
    // secondStart, the second stays at eye[1] to the end. The eye list must hold two points.
    auto route = [](std::vector<Vec3> eye, std::uint32_t secondStart) {
        fs::CameraRoute r{"r", 4000, "", {}};
        r.cameras.push_back({"cam0", 0, {{0, eye[0]}, {secondStart, eye[1]}}, {{0, {0, 10, -60}}}});
        r.cameras.push_back({"cam1",
                             secondStart,
                             {{secondStart, eye[1]}, {4000, eye[1]}},
                             {{secondStart, {0, 10, -60}}}});
        return r;
    };
    const std::vector<fs::Box> crate = {{{-5, 0, -5}, {5, 10, 5}}};
    struct Case {
        const char* name;
        fs::CameraRoute route;
        std::size_t collisions;
        std::size_t timing;
    };
    // In the second row the eye covers 40 units in 2000 ms and is between x = -5 and 5 from 750 to
    // 1250 ms. That whole stay counts as one collision, not one for each sampled moment. In the
    // last row both cameras start at 0, and one timing problem is expected.
    const Case cases[] = {
        {"clear", route({{-20, 20, 30}, {20, 20, 30}}, 2000), 0, 0},
        // The straight move from one side to the other passes through the crate.
        {"through an object", route({{-20, 5, 0}, {20, 5, 0}}, 2000), 1, 0},
        // Both cameras: the second one waits where the first one ended, above the roof.
        {"through the ceiling", route({{0, 20, 30}, {0, 80, 30}}, 2000), 2, 0},
        {"second camera not after the first", route({{-20, 20, 30}, {20, 20, 30}}, 0), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::FindCameraCollisions(c.route, crate, 1.0f, 10).size(), c.collisions);
        EXPECT_EQ(fs::FindTimingProblems(c.route).size(), c.timing);
    }
}

// Copies the forge's vector keys into the show's own track type as position keys, so that both
// evaluators can be run on the same data. The slots are inserted first because SetKey fills a key
// that is already there.
KeyTrack ShowTrack(const std::vector<fs::VectorKey>& keys) {
    KeyTrack track;
    track.InsertKeys(0, static_cast<std::uint32_t>(keys.size()));
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        const Vec3 p{keys[i].value.x, keys[i].value.y, keys[i].value.z};
        track.SetKey(i, keys[i].timeMs, &p, nullptr, nullptr);
    }
    return track;
}

TEST(ForgeKeySplineTest, AgreesWithTheShowsKeyTracks) {
    struct Case {
        const char* name;
        std::vector<fs::VectorKey> keys;
        std::uint32_t time;
        float x;
    };
    // At inner keys the slope is half the step between the two neighbours. In the first segment it
    // is 0 at the key of value 10, and the free end takes 1.5 * 10 - 0 / 2 = 15, so halfway gives
    // 5 + 15 / 8 = 6.875. The inner segment has slope 5 at both ends: 1.5625 + 0.703125 - 0.234375
    // = 2.03125. Two keys give a straight line.
    const Case cases[] = {
        {"first segment", {{0, {0, 0, 0}}, {1000, {10, 0, 0}}, {2000, {0, 0, 0}}}, 500, 6.875f},
        {"first segment, quarter",
         {{0, {0, 0, 0}}, {1000, {10, 0, 0}}, {2000, {0, 0, 0}}},
         250,
         3.671875f},
        {"last segment", {{0, {0, 0, 0}}, {1000, {10, 0, 0}}, {2000, {0, 0, 0}}}, 1500, 6.875f},
        {"two keys", {{0, {0, 0, 0}}, {1000, {8, 0, 0}}}, 250, 2.0f},
        {"inner segment",
         {{0, {0, 0, 0}}, {1000, {0, 0, 0}}, {2000, {10, 0, 0}}, {3000, {10, 0, 0}}},
         1250,
         2.03125f},
        {"before the first key", {{100, {3, 0, 0}}, {200, {5, 0, 0}}}, 0, 3.0f},
        {"after the last key", {{100, {3, 0, 0}}, {200, {5, 0, 0}}}, 900, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both evaluators are held to the worked value, not just to each other, so an error they
        // had in common would still show.
        EXPECT_NEAR(fs::EvaluateKeys(c.keys, c.time).x, c.x, 1e-5f);
        Vec3 show{};
        ShowTrack(c.keys).Evaluate(c.time, &show, nullptr, nullptr);
        EXPECT_NEAR(show.x, c.x, 1e-5f);
    }
    // A longer, uneven track sampled densely.
    std::vector<fs::VectorKey> keys;
    for (std::uint32_t i = 0; i < 9; ++i) {
        keys.push_back({i * 700, {std::sin(i * 1.3f) * 20, float(i * i), std::cos(i * 0.7f)}});
    }
    const KeyTrack track = ShowTrack(keys);
    // The last key is at 5600 ms, so the samples up to 5994 also compare how both sides hold the
    // final value. A step of 37 shares no factor with the spacing of 700, so after time 0 the
    // samples fall between keys.
    for (std::uint32_t t = 0; t < 6000; t += 37) {
        Vec3 show{};
        track.Evaluate(t, &show, nullptr, nullptr);
        const Vec3 mine = fs::EvaluateKeys(keys, t);
        EXPECT_NEAR(mine.x, show.x, 1e-4f) << t;
        EXPECT_NEAR(mine.y, show.y, 1e-4f) << t;
        EXPECT_NEAR(mine.z, show.z, 1e-4f) << t;
    }
}

}  // namespace
