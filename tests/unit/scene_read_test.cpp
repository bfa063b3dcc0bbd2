// Reading .sgo scene files without GL: the record layout byte for byte, face normals,
// accumulated rotation keys, materials, and files that are short, hostile or out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/scene.h"
#include "support/scene_bytes.h"
#include "support/warning_catcher.h"
#include "support/working_folder.h"

namespace {

namespace sb = scene_bytes;

constexpr float kHalfPi = 1.57079637f;
// Nesting limit for the tests that are not about depth; their trees stay far below it.
constexpr std::uint32_t kDeep = 30;

// Each test gets a fresh fixture, but a test may call Parse many times on the same scene. The
// counts checked after each call therefore also require that a new parse replaces what the
// previous one left. Warnings pile up in the catcher until a test clears them.
class SceneReadTest : public ::testing::Test {
  protected:
    // Writes the bytes to a file and parses it.
    bool Parse(const Bytes& bytes, std::uint32_t depthLimit = kDeep) {
        bytes.WriteTo("test.sgo");
        return scene.Parse("test.sgo", depthLimit);
    }
    // Returns the reason texts in the order caught, and checks on the way that each warning names
    // this subsystem and the file Parse wrote. Calling it again is harmless, since it leaves the
    // catcher as it was.
    std::vector<std::string> Reasons() const {
        std::vector<std::string> reasons;
        for (const Warning& w : catcher.warnings) {
            EXPECT_EQ(w.subsystem, "scene");
            EXPECT_EQ(w.file, "test.sgo");
            reasons.push_back(w.reason);
        }
        return reasons;
    }

    // Declared first, so it is destroyed last, after the catcher and the scene.
    WorkingFolder folder;
    WarningCatcher catcher;
    Scene scene;
};

// The four bytes are two 16-bit counts, zero root nodes and zero materials, which is the smallest
// complete file.
TEST_F(SceneReadTest, FourZeroBytesAreAnEmptyScene) {
    EXPECT_TRUE(Parse(Bytes().U32(0)));
    EXPECT_EQ(scene.rootCount(), 0);
    EXPECT_EQ(scene.materialCount(), 0);
    EXPECT_TRUE(catcher.warnings.empty());
}

TEST_F(SceneReadTest, MissingFileIsNamedAndLeavesTheSceneEmpty) {
    EXPECT_FALSE(scene.Parse("absent.sgo", kDeep));
    EXPECT_EQ(scene.rootCount(), 0);
    ASSERT_EQ(catcher.warnings.size(), 1u);
    EXPECT_EQ(catcher.warnings[0].file, "absent.sgo");
}

// Type 1 is followed by a mesh body and type 2 makes a dummy without one. Other values, 0 and 255
// alike, give a node with no object and are still accepted, with their animation and children read
// as usual.
TEST_F(SceneReadTest, NodeTypesDecideTheObjectAndWhetherABodyFollows) {
    struct Case {
        std::uint8_t type;
        bool isMesh;
        bool isDummy;
    };
    const Case cases[] = {{0, false, false},
                          {1, true, false},
                          {2, false, true},
                          {3, false, false},
                          {255, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Only a mesh carries a body. Bytes written here for another type would be read as its key
        // counts and shift everything after them.
        const Bytes body = c.isMesh ? sb::Mesh(sb::Square(0)) : Bytes();
        const Bytes child = sb::Node(0, Bytes(), {{{7, {1, 2, 3}}}, {}, {}});
        // The material after the nodes only reads right when every node took its exact size.
        ASSERT_TRUE(Parse(sb::SceneFile({sb::Node(c.type, body, {}, {child})},
                                        {sb::Material("t.png", 2, 3, 4, 5)})));
        ASSERT_EQ(scene.rootCount(), 1);
        const SceneNode& root = scene.roots[0];
        EXPECT_EQ(root.type, c.type);
        EXPECT_EQ(root.mesh() != nullptr, c.isMesh);
        EXPECT_EQ(dynamic_cast<DummyObject*>(root.object.get()) != nullptr, c.isDummy);
        EXPECT_EQ(root.object != nullptr, c.isMesh || c.isDummy);
        // The animation object exists even when the node has no keys; it is the single tracks that
        // stay null.
        ASSERT_NE(root.animation, nullptr);
        EXPECT_FALSE(root.animation->positionTrack || root.animation->rotationTrack ||
                     root.animation->scaleTrack);
        ASSERT_EQ(root.childCount(), 1);
        ASSERT_TRUE(root.children[0].animation->positionTrack);
        EXPECT_EQ(root.children[0].animation->positionTrack->GetKey(0).time, 7u);
        ASSERT_EQ(scene.materialCount(), 1);
        // The four numbers differ, so two swapped fields cannot pass unnoticed.
        const Material& m = scene.materials[0];
        EXPECT_EQ(m.param0, 4.0f);
        EXPECT_EQ(m.param1, 5.0f);
        EXPECT_EQ(m.uScale, 2.0f);
        EXPECT_EQ(m.vScale, 3.0f);
        EXPECT_EQ(m.textureName, "t.png");
        EXPECT_TRUE(catcher.warnings.empty());
    }
}

// A face holds three vertex indices, and three texture indices follow only if the mesh has texture
// coordinates. The plain mesh comes first: reading its faces at the longer size would run into the
// second mesh and spoil its values.
TEST_F(SceneReadTest, FaceSizeDependsOnTextureCoordinates) {
    sb::MeshBody plain;
    plain.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    plain.faces = {sb::Face{0, 1, 2}, sb::Face{2, 1, 0}};
    plain.material = 0;
    sb::MeshBody textured = plain;
    textured.texCoords = {{0.5f, 0.25f}, {1, 1}};
    // The last three numbers index the two texture coordinates, separately from the three
    // vertices.
    textured.faces = {sb::Face{0, 1, 2, 1, 0, 1}};
    ASSERT_TRUE(Parse(
        sb::SceneFile({sb::MeshNode(plain), sb::MeshNode(textured)}, {sb::Material("a.png")})));
    ASSERT_EQ(scene.rootCount(), 2);
    const Mesh& a = *scene.roots[0].mesh();
    EXPECT_EQ(a.vertexCount(), 3);
    EXPECT_EQ(a.texCoordCount(), 0);
    ASSERT_EQ(a.faceCount(), 2);
    EXPECT_EQ(a.faces[1].vertexIndex[0], 2);
    const Mesh& b = *scene.roots[1].mesh();
    EXPECT_EQ(b.texCoords[0].v, 0.25f);
    ASSERT_EQ(b.faceCount(), 1);
    EXPECT_EQ(b.faces[0].texCoordIndex[0], 1);
    EXPECT_EQ(b.faces[0].texCoordIndex[1], 0);
    EXPECT_EQ(b.materialIndex, 0);
    EXPECT_EQ(scene.materials[0].textureName, "a.png");
}

// The normal is the normalised cross product of the edges from corner 0 to corners 1 and 2, so the
// winding decides its sign. For edges (0,0,5) and (5,0,0) the product is (0,25,0), which becomes
// (0,1,0). Faces without area have a zero product and must give a zero normal; dividing by that
// length would give NaN.
TEST_F(SceneReadTest, FaceNormals) {
    struct Case {
        const char* name;
        std::vector<Vec3> corners;
        Vec3 normal;
    };
    const Case cases[] = {
        {"counter-clockwise", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 0, -1}},
        {"not unit length", {{0, 0, 0}, {0, 0, 5}, {5, 0, 0}}, {0, 1, 0}},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {0, 0, 0}},
        {"coinciding", {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sb::MeshBody m;
        m.vertices = c.corners;
        m.faces = {sb::Face{0, 1, 2}};
        ASSERT_TRUE(Parse(sb::SceneFile({sb::MeshNode(m)}, {})));
        const Vec3 n = scene.roots[0].mesh()->faces[0].normal;
        EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
        EXPECT_EQ(n.x, c.normal.x);
        EXPECT_EQ(n.y, c.normal.y);
        EXPECT_EQ(n.z, c.normal.z);
    }
}

// Each key is a turn relative to the one before, and the track stores the product so far, new *
// previous. For quarter turns about x and then y, (0,-s,0,s) * (-s,0,0,s) gives
// (-0.5,-0.5,-0.5,0.5); the opposite order would give z = +0.5. The angle's sign is turned when
// the quaternion is made, hence the negative x, y and z.
TEST_F(SceneReadTest, RotationKeysAreAccumulatedWithTheNewKeyOnTheLeft) {
    struct Case {
        const char* name;
        std::vector<sb::RotationKey> keys;
        Quat last;
    };
    const float s = 0.70710677f;
    // In the non-unit case the quaternion is normalised, not the axis: z = -2 sin 0.5 = -0.959 and
    // w = cos 0.5 = 0.878 have length 1.300, which gives -0.738 and 0.675. Keys on one axis add
    // their angles: 0.25 + 0.5 is 0.75, so the half angle is 0.375.
    const Case cases[] = {
        {"quarter turns about x then y",
         {{0, kHalfPi, {1, 0, 0}}, {1000, kHalfPi, {0, 1, 0}}},
         {-0.5f, -0.5f, -0.5f, 0.5f}},
        {"angle sign turned", {{0, kHalfPi, {1, 0, 0}}}, {-s, 0, 0, s}},
        {"non-unit axis", {{0, 1.0f, {0, 0, 2}}}, {0, 0, -0.737677f, 0.675154f}},
        {"same axis adds up",
         {{0, 0.25f, {0, 0, 1}}, {10, 0.5f, {0, 0, 1}}},
         {0, 0, -std::sin(0.375f), std::cos(0.375f)}},
        {"three keys",
         {{0, 0.25f, {0, 1, 0}}, {10, 0.5f, {0, 1, 0}}, {20, 1.0f, {0, 1, 0}}},
         {0, -std::sin(0.875f), 0, std::cos(0.875f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Parse(sb::SceneFile({sb::Node(2, Bytes(), {{}, c.keys, {}})}, {})));
        const KeyTrack& track = *scene.roots[0].animation->rotationTrack;
        ASSERT_EQ(track.count(), c.keys.size());
        EXPECT_EQ(track.GetKey(track.count() - 1).time, c.keys.back().time);
        // The last key holds the product of all keys, so checking it alone covers the whole
        // accumulation.
        const Quat q = track.GetKey(track.count() - 1).rotation;
        EXPECT_NEAR(q.x, c.last.x, 1e-6f);
        EXPECT_NEAR(q.y, c.last.y, 1e-6f);
        EXPECT_NEAR(q.z, c.last.z, 1e-6f);
        EXPECT_NEAR(q.w, c.last.w, 1e-6f);
    }
}

TEST_F(SceneReadTest, PositionAndScaleKeysGoToTheirOwnTracks) {
    // The three lists are position, rotation and scale. The empty middle one must leave its track
    // null without shifting the scale keys into it.
    const sb::Animation animation{{{0, {1, 2, 3}}, {500, {4, 5, 6}}}, {}, {{250, {7, 8, 9}}}};
    ASSERT_TRUE(Parse(sb::SceneFile({sb::Node(0, Bytes(), animation)}, {})));
    const NodeAnimation& a = *scene.roots[0].animation;
    ASSERT_TRUE(a.positionTrack);
    ASSERT_TRUE(a.scaleTrack);
    EXPECT_FALSE(a.rotationTrack);
    ASSERT_EQ(a.positionTrack->count(), 2u);
    EXPECT_EQ(a.positionTrack->GetKey(1).time, 500u);
    EXPECT_EQ(a.positionTrack->GetKey(1).position.z, 6.0f);
    ASSERT_EQ(a.scaleTrack->count(), 1u);
    EXPECT_EQ(a.scaleTrack->GetKey(0).time, 250u);
    EXPECT_EQ(a.scaleTrack->GetKey(0).scale.y, 8.0f);
}

// Materials follow the nodes in the file, so a mesh's index can only be turned into a pointer once
// both are read. Meshes with the same index point at the same element of the scene's materials.
// 0xFFFF means no material and causes no warning, while an index past the end also gives null but
// is counted.
TEST_F(SceneReadTest, MaterialIndicesResolveToSharedMaterials) {
    const Bytes file = sb::SceneFile(
        {sb::MeshNode(sb::Square(1), {}, {sb::MeshNode(sb::Square(0xFFFF))}),
         sb::MeshNode(sb::Square(1)), sb::MeshNode(sb::Square(0)), sb::MeshNode(sb::Square(2))},
        {sb::Material("a.png"), sb::Material("b.png")});
    EXPECT_TRUE(Parse(file));
    ASSERT_EQ(scene.rootCount(), 4);
    EXPECT_EQ(scene.roots[0].mesh()->material, &scene.materials[1]);
    EXPECT_EQ(scene.roots[0].children[0].mesh()->material, nullptr);
    EXPECT_EQ(scene.roots[1].mesh()->material, &scene.materials[1]);
    EXPECT_EQ(scene.roots[2].mesh()->material, &scene.materials[0]);
    EXPECT_EQ(scene.roots[3].mesh()->material, nullptr);  // index 2 of 2 materials
    // The index from the file is kept although it resolved to nothing.
    EXPECT_EQ(scene.roots[3].mesh()->materialIndex, 2);
    ASSERT_EQ(Reasons().size(), 1u);
    EXPECT_NE(Reasons()[0].find("1 meshes name a material beyond"), std::string::npos);
}

// A name with a slash or backslash, or one that is just a dot or two dots, is marked as refused
// and causes one warning. Its text is still stored and the parse still succeeds. An empty name is
// accepted.
TEST_F(SceneReadTest, TextureNames) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string textureName;
        bool refused;
    };
    // In the last case the explicit length 12 keeps the bytes behind the zero. The name ends at
    // the zero, so the slashes after it play no part in the decision.
    const Case cases[] = {
        {"plain", "wood.jpg", "wood.jpg", false},
        {"empty", "", "", false},
        {"longest", std::string(255, 'x'), std::string(255, 'x'), false},
        {"parent folder", "../../etc/passwd", "../../etc/passwd", true},
        {"sub folder", "sub/wood.jpg", "sub/wood.jpg", true},
        {"backslash", "..\\wood.jpg", "..\\wood.jpg", true},
        {"dot", ".", ".", true},
        {"dot dot", "..", "..", true},
        {"zero byte inside", std::string("ok.png\0/../x", 12), "ok.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Warnings from earlier cases would otherwise be counted in this one.
        catcher.warnings.clear();
        // The second material reads correctly only if the first used up its full stored length,
        // including bytes behind a zero.
        ASSERT_TRUE(Parse(sb::SceneFile({}, {sb::Material(c.bytes), sb::Material("next.png")})));
        ASSERT_EQ(scene.materialCount(), 2);
        EXPECT_EQ(scene.materials[0].textureName, c.textureName);
        EXPECT_EQ(scene.materials[0].textureNameRefused, c.refused);
        EXPECT_EQ(scene.materials[1].textureName, "next.png");
        EXPECT_EQ(catcher.warnings.size(), c.refused ? 1u : 0u);
    }
}

// With three vertices and three texture coordinates the highest valid index is 2. Faces 1 and 4
// fail on a vertex index and face 2 on a texture index, so two of the five remain. The mesh itself
// is kept, and one warning covers all three.
TEST_F(SceneReadTest, FacesWithIndicesOutOfRangeAreDropped) {
    sb::MeshBody m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.texCoords = {{0, 0}, {1, 0}, {0, 1}};
    m.faces = {sb::Face{0, 1, 2, 0, 1, 2}, sb::Face{0, 1, 3, 0, 1, 2}, sb::Face{0, 1, 2, 0, 3, 2},
               sb::Face{2, 1, 0, 2, 1, 0}, sb::Face{0xFFFF, 0, 0, 0, 0, 0}};
    ASSERT_TRUE(Parse(sb::SceneFile({sb::MeshNode(m)}, {})));
    const Mesh& mesh = *scene.roots[0].mesh();
    ASSERT_EQ(mesh.faceCount(), 2);
    // The kept faces close up in their old order: face 3 of the file is now face 1.
    EXPECT_EQ(mesh.faces[1].vertexIndex[0], 2);
    EXPECT_EQ(mesh.droppedFaceCount, 3u);
    ASSERT_EQ(Reasons().size(), 1u);
    EXPECT_NE(Reasons()[0].find("3 faces"), std::string::npos);
}

// Cuts the file at every length from 0 to one byte short of whole. Each cut must fail with exactly
// one warning and keep the roots that lie entirely before it.
TEST_F(SceneReadTest, ShortFilesKeepTheCompleteRecordsAndNeverReadBeyond) {
    const Bytes first = sb::MeshNode(sb::Square(0), {{{0, {1, 1, 1}}}, {}, {}});
    const Bytes second = sb::Node(2, Bytes(), {{}, {{0, 1, {0, 1, 0}}, {10, 1, {0, 1, 0}}}, {}},
                                  {sb::MeshNode(sb::Square(1))});
    const Bytes whole = sb::SceneFile({first, second}, {sb::Material("a.png"), sb::Material("b")});
    // The 2 is the root count at the start of the file. A cut exactly here keeps both roots, as it
    // falls in front of the material count.
    const std::size_t secondEnds = 2 + first.data.size() + second.data.size();
    for (std::size_t length = 0; length < whole.data.size(); ++length) {
        SCOPED_TRACE(length);
        catcher.warnings.clear();
        Bytes cut = whole;
        cut.Cut(whole.data.size() - length);
        EXPECT_FALSE(Parse(cut));
        ASSERT_EQ(catcher.warnings.size(), 1u);
        EXPECT_NE(catcher.warnings[0].reason.find("ends early"), std::string::npos);
        const std::size_t roots = length < 2 + first.data.size() ? 0 : length < secondEnds ? 1 : 2;
        EXPECT_EQ(scene.rootCount(), roots);
        if (roots > 0) EXPECT_EQ(scene.roots[0].mesh()->faceCount(), 2);
        if (roots > 1) EXPECT_EQ(scene.roots[1].children[0].mesh()->faceCount(), 2);
        // The second material is last in the file, so every cut damages at least that one.
        EXPECT_LE(scene.materialCount(), 1);
        // A root whose child was cut off is dropped as a whole, so the dummy is never seen without
        // its child.
        for (const SceneNode& root : scene.roots) {
            EXPECT_EQ(root.childCount(), root.type == 2 ? 1 : 0);
        }
    }
}

// The file is only 21 bytes long. The key list of the first root runs out after one key, so no
// root is complete and none is kept.
TEST_F(SceneReadTest, HugeCountsInASmallFileAskForNothing) {
    // Declares 65535 roots, each claiming 65535 position keys, but holds one key.
    const Bytes file = Bytes().U16(0xFFFF).U8(0).U16(0xFFFF).U32(5).Vec(1, 2, 3);
    EXPECT_FALSE(Parse(file));
    EXPECT_EQ(scene.rootCount(), 0);
}

// Nodes below the limit are left out, but their bytes are still consumed. That is why the second
// root and the material after the chain read correctly. The parse counts as successful and gives
// one warning.
TEST_F(SceneReadTest, DeepNestingIsCutAtTheLimit) {
    // A chain of six nodes, each a dummy with one child; a material follows.
    Bytes chain = sb::MeshNode(sb::Square(0));
    // Wraps from the inside out: the mesh ends up on level 6 under five dummies, so with a limit
    // of 3 it is among the nodes left out.
    for (int i = 0; i < 5; ++i) chain = sb::Node(2, Bytes(), {}, {chain});
    ASSERT_TRUE(
        Parse(sb::SceneFile({chain, sb::Node(0, Bytes(), {})}, {sb::Material("a.png")}), 3));
    ASSERT_EQ(scene.rootCount(), 2);
    // Follows the first child down and counts levels, with the root as level 1.
    const SceneNode* node = &scene.roots[0];
    int depth = 1;
    while (!node->children.empty()) {
        node = &node->children[0];
        ++depth;
    }
    EXPECT_EQ(depth, 3);
    EXPECT_EQ(scene.materialCount(), 1);
    EXPECT_EQ(scene.materials[0].textureName, "a.png");
    ASSERT_EQ(Reasons().size(), 1u);
    EXPECT_NE(Reasons()[0].find("deeper than 3"), std::string::npos);
}

// Nodes past the limit of 30 still have to be walked to find where the root ends. One call per
// level for 200000 levels could exhaust the stack.
TEST_F(SceneReadTest, NestingFarBeyondAnyStackIsSkippedWithoutRecursion) {
    // 200000 levels of empty nodes with one child each: 9 bytes per level.
    Bytes file;
    file.U16(1);
    for (int i = 0; i < 200000; ++i) file.U8(0).U16(0).U16(0).U16(0).U16(1);
    // The innermost node has no child and closes the whole chain, since a child's record directly
    // follows its parent's.
    file.U8(0).U16(0).U16(0).U16(0).U16(0);
    file.U16(0);
    EXPECT_TRUE(Parse(file, 30));
    ASSERT_EQ(scene.rootCount(), 1);
}

}  // namespace

TEST_F(SceneReadTest, BytesAfterTheLastMaterialAreCountedOnlyWhenAsked) {
    const Bytes whole = sb::SceneFile({sb::MeshNode(sb::Square(0))}, {sb::Material("a.jpg")});
    struct Case {
        const char* name;
        Bytes bytes;
        bool complete;
        std::uint64_t after;
    };
    // Each case starts from a copy, because the append and cut calls change the object they are
    // called on.
    const Case cases[] = {
        {"exact file", whole, true, 0},
        {"three extra bytes", Bytes(whole).U8(1).U8(2).U8(3), true, 3},
        {"extra bytes 5000 long", Bytes(whole).Text(std::string(5000, 'x')), true, 5000},
        {"file cut inside the material", Bytes(whole).Cut(2), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A start value that no case expects, so the zeros prove that Parse writes the count
        // itself, even when the file is cut short.
        std::uint64_t after = 77;
        c.bytes.WriteTo("test.sgo");
        EXPECT_EQ(scene.Parse("test.sgo", kDeep, &after), c.complete);
        EXPECT_EQ(after, c.after);
        // The file's only material lacks its last two bytes in the cut case, so it is not kept.
        EXPECT_EQ(scene.materialCount(), c.complete ? 1 : 0);
    }
}
