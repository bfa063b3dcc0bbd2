// Scene drawing read back from GL: node transforms, texturing state after a draw, the matrix
// stack left as found, texture-coordinate scaling, and what Scene::Load does with textures and
// deep hierarchies.
#include <array>
#include <filesystem>
#include <string>

#include "gl_fixture.h"
#include "scene/scene.h"
#include "support/scene_bytes.h"
#include "support/test_pictures.h"
#include "support/warning_catcher.h"
#include "support/working_folder.h"

namespace {

namespace sb = scene_bytes;

using Rgb = std::array<int, 3>;
const Rgb kBlack{0, 0, 0};
// The colour expected of a mesh drawn without a material, since such squares show up white against
// the black background.
const Rgb kWhite{255, 255, 255};
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};

// A square from (-s,-s) to (s,s) facing +z, without texture coordinates.
sb::MeshBody SmallSquare(float s, std::uint16_t material = 0xFFFF) {
    // Corners run counter-clockwise seen from +z, and the two triangles share the diagonal from
    // corner 0 to corner 2. The default material index, 0xFFFF, stands for no material, so a
    // caller that passes nothing gets an untextured square.
    sb::MeshBody m;
    m.vertices = {{-s, -s, 0}, {s, -s, 0}, {s, s, 0}, {-s, s, 0}};
    m.faces = {sb::Face{0, 1, 2}, sb::Face{0, 2, 3}};
    m.material = material;
    return m;
}

std::array<float, 16> Modelview() {
    // Reads only the top of the modelview stack. Tests compare two of these arrays for exact
    // equality, which holds when the matrix was saved and restored but may not after it was undone
    // by inverse arithmetic.
    std::array<float, 16> m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

GLint ModelviewDepth() {
    // GL counts the matrix in use, so the depth is 1 when nothing has been pushed.
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

class SceneDrawTest : public GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        std::filesystem::create_directories("data/scenes");
        // An 8x8 picture, left half red, right half blue.
        std::vector<std::uint8_t> pixels;
        // Pixels go in row by row, three bytes each, 192 in all. Columns 0 to 3 are red and 4 to 7
        // blue.
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const std::uint8_t c[3] = {std::uint8_t(x < 4 ? 255 : 0), 0,
                                           std::uint8_t(x < 4 ? 0 : 255)};
                pixels.insert(pixels.end(), c, c + 3);
            }
        }
        ASSERT_TRUE(WriteTestPicture("data/scenes/halves.png", 8, 8, 3, pixels));
        // Taken as an absolute path, so it still leads back here after a scene load has changed
        // the working directory.
        base_ = std::filesystem::current_path();
    }

    // Writes the scene file beside data/ and loads it from there.
    void Load(Scene& scene, const Bytes& bytes) {
        // Scene::Load ends with the working directory in data/scenes. Going back to base_ first
        // makes the relative file name resolve for a second load in the same test, and going back
        // afterwards keeps later relative paths valid.
        std::filesystem::current_path(base_);
        bytes.WriteTo("test.sgo");
        scene.Load("test.sgo");
        std::filesystem::current_path(base_);
    }

    WorkingFolder folder;
    WarningCatcher catcher;
    std::filesystem::path base_;
};

TEST_F(SceneDrawTest, DummyTranslationMovesItsChild) {
    Scene scene;
    // The first list holds translation keys, each a time and an offset. One key at time 0 is
    // enough to place the node.
    const sb::Animation moveRight{{{0, {0.5f, 0, 0}}}, {}, {}};
    Load(scene,
         sb::SceneFile({sb::Node(2, Bytes(), moveRight, {sb::MeshNode(SmallSquare(0.25f))})}, {}));
    scene.Draw(0.0f);
    // The child spans x from 0.25 to 0.75, which is pixels 40 to 56 of 64. Unmoved it would span
    // 24 to 40 and cover (32, 32), so the pair of checks tells the two positions apart.
    EXPECT_EQ(PixelAt(48, 32), kWhite);  // x = 0.5 in normalised coordinates
    EXPECT_EQ(PixelAt(32, 32), kBlack);  // the dummy itself draws nothing
    EXPECT_TRUE(catcher.warnings.empty());
}

TEST_F(SceneDrawTest, SiblingsDoNotInheritEachOthersTransform) {
    Scene scene;
    const sb::Animation up{{{0, {0, 0.5f, 0}}}, {}, {}};
    Load(scene,
         sb::SceneFile(
             {sb::Node(0, Bytes(), {},
                       {sb::MeshNode(SmallSquare(0.2f), up), sb::MeshNode(SmallSquare(0.2f))})},
             {}));
    scene.Draw(0.0f);
    // The raised square is centred on pixel row 48 and its sibling on row 32. If the first
    // transform leaked into the second, both would land on row 48 and the centre would stay black.
    EXPECT_EQ(PixelAt(32, 48), kWhite);
    EXPECT_EQ(PixelAt(32, 32), kWhite);
}

TEST_F(SceneDrawTest, TexturingStateFollowsTheLastMeshDrawn) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> meshMaterials;  // one root mesh each, drawn in this order
        bool enabledBefore;
        bool enabledAfter;
    };
    // The mesh cases start from the opposite of the state they expect, so Draw has to change it.
    // The cases without a mesh expect whichever state was set before.
    const Case cases[] = {
        {"last with material", {0xFFFF, 0}, false, true},
        {"last without material", {0, 0xFFFF}, true, false},
        {"no mesh, was enabled", {}, true, true},
        {"no mesh, was disabled", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> roots;
        for (std::uint16_t material : c.meshMaterials) {
            roots.push_back(sb::MeshNode(SmallSquare(0.1f, material)));
        }
        // A node without a mesh comes last in every case, so the result must follow the last mesh
        // and not the last node. It also gives the meshless cases something to walk.
        roots.push_back(sb::Node(2, Bytes(), {}));
        Scene scene;
        Load(scene, sb::SceneFile(roots, {sb::Material("halves.png")}));
        // Set after loading, so nothing done during the load can alter the state Draw starts from.
        if (c.enabledBefore) {
            glEnable(GL_TEXTURE_2D);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        scene.Draw(0.0f);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, c.enabledAfter);
    }
}

TEST_F(SceneDrawTest, ModelviewMatrixAndStackAreLeftAsFound) {
    // Nodes with keys in all three lists are used as a mesh, as its child and as a second root, so
    // matrices are restored at nested levels and between siblings.
    const sb::Animation moving{{{0, {1, 2, 3}}, {1000, {-1, 0, 5}}},
                               {{0, 0.5f, {0, 1, 0}}, {1000, 1.0f, {1, 0, 0}}},
                               {{0, {2, 2, 2}}}};
    Scene scene;
    Load(scene,
         sb::SceneFile(
             {sb::MeshNode(SmallSquare(0.1f), moving,
                           {sb::Node(2, Bytes(), moving, {sb::MeshNode(SmallSquare(0.1f))})}),
              sb::Node(0, Bytes(), moving)},
             {}));
    // Starts from a matrix other than the identity. A Draw that reset the matrix instead of
    // restoring it would then be caught.
    glTranslatef(0.1f, 0.2f, 0.3f);
    glRotatef(30, 0, 0, 1);
    const std::array<float, 16> before = Modelview();
    const GLint depthBefore = ModelviewDepth();
    scene.Draw(437.5f);
    EXPECT_EQ(Modelview(), before);
    EXPECT_EQ(ModelviewDepth(), depthBefore);
    // Popping too often or pushing too deep is recorded by GL as an error, even if the matrix and
    // depth end up right.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneDrawTest, UScaleRepeatsTheTexture) {
    struct Case {
        float uScale;
        std::array<Rgb, 4> quarters;  // colours at 1/8, 3/8, 5/8, 7/8 of the width
    };
    // At scale 2 the four positions sample u = 0.25, 0.75, 1.25 and 1.75. The last two wrap to
    // 0.25 and 0.75, giving red, blue, red, blue.
    const Case cases[] = {
        {1.0f, {kRed, kRed, kBlue, kBlue}},
        {2.0f, {kRed, kBlue, kRed, kBlue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uScale);
        Scene scene;
        Load(scene, sb::SceneFile({sb::MeshNode(sb::Square(0))},
                                  {sb::Material("halves.png", c.uScale, 1.0f)}));
        glClear(GL_COLOR_BUFFER_BIT);
        scene.Draw(0.0f);
        // Columns 8, 24, 40 and 56 stay clear of the red and blue borders, where linear filtering
        // would mix the colours.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(PixelAt(8 + 16 * i, 32), c.quarters[i]) << i;
    }
}

TEST_F(SceneDrawTest, MaterialWithoutTextureCoordinatesShowsOneTexelEverywhere) {
    Scene scene;
    Load(scene, sb::SceneFile({sb::MeshNode(SmallSquare(1.0f, 0))},
                              {sb::Material("halves.png", 2.0f, 2.0f)}));
    scene.Draw(0.0f);
    // (0, 0) at every corner: one colour (the texel at the corner, blended by the linear
    // filter with its wrapped neighbour) across the whole square.
    const Rgb corner = PixelAt(4, 4);
    // An undrawn square would also be one colour throughout, namely black, so some red must be
    // present for the comparison below to mean anything.
    EXPECT_GT(corner[0], 0);
    for (int y : {4, 32, 60}) {
        for (int x : {4, 32, 60}) EXPECT_EQ(PixelAt(x, y), corner) << x << "," << y;
    }
}

TEST_F(SceneDrawTest, TexturesComeFromTheScenesFolderAndRefusedNamesGetTheFallback) {
    // A real picture outside the scenes folder that a hostile name points at.
    std::filesystem::copy_file("data/scenes/halves.png", "data/outside.png");
    Scene scene;
    Load(scene, sb::SceneFile({}, {sb::Material("halves.png"), sb::Material("../outside.png"),
                                   sb::Material("")}));
    ASSERT_EQ(scene.materialCount(), 3);
    EXPECT_EQ(scene.materials[0].texture->width, 8);
    EXPECT_NE(scene.materials[0].texture->name, 0u);
    for (int i : {1, 2}) {
        EXPECT_NE(scene.materials[i].texture->name, 0u) << i;
        EXPECT_EQ(scene.materials[i].texture->width, kFallbackTextureSize) << i;
    }
    // The two fallbacks belong to different names, so each has its own GL texture.
    EXPECT_NE(scene.materials[1].texture->name, scene.materials[2].texture->name);
    // One warning for the refused name (no texture load tried), one from the empty name's load.
    ASSERT_EQ(catcher.warnings.size(), 2u);
    // The order follows the materials: the refused name is reported by the scene, the empty one by
    // the texture loader.
    EXPECT_EQ(catcher.warnings[0].subsystem, "scene");
    EXPECT_EQ(catcher.warnings[1].subsystem, "texture");
}

TEST_F(SceneDrawTest, LoadLeavesTheWorkingDirectoryInTheScenesFolder) {
    Scene scene;
    Bytes file = sb::SceneFile({}, {sb::Material("halves.png"), sb::Material("halves.png")});
    file.WriteTo("test.sgo");
    // Calls Scene::Load directly because the fixture's Load would move the working directory back
    // and hide what is being checked.
    scene.Load("test.sgo");
    EXPECT_EQ(std::filesystem::current_path(), base_ / "data" / "scenes");
    ASSERT_NE(scene.materials[1].texture, nullptr);
    EXPECT_EQ(scene.materials[1].texture->width, 8);
}

TEST_F(SceneDrawTest, MaterialsNamingOnePictureShareOneTextureAndOneWarning) {
    // A small file that once asked for a texture per material: 2000 materials name one picture,
    // two more name one missing picture; the square uses the last of the 2000.
    std::vector<Bytes> materials(2000, sb::Material("halves.png"));
    materials.push_back(sb::Material("gone.png"));
    materials.push_back(sb::Material("gone.png"));
    Scene scene;
    Load(scene, sb::SceneFile({sb::MeshNode(sb::Square(1999))}, materials));
    ASSERT_EQ(scene.materials.size(), 2002u);
    EXPECT_EQ(scene.textures.size(), 2u) << "one texture per picture named";
    for (std::size_t i = 0; i < 2000; ++i) {
        // Compares addresses, not contents: every material must point at the same element of
        // scene.textures. ASSERT stops at the first mismatch instead of reporting up to 2000.
        ASSERT_EQ(scene.materials[i].texture, &scene.textures[0]) << i;
    }
    EXPECT_EQ(scene.materials[2000].texture, scene.materials[2001].texture);
    EXPECT_EQ(scene.materials[2001].texture->width, kFallbackTextureSize);
    ASSERT_EQ(catcher.warnings.size(), 1u) << "the missing picture is named once";
    EXPECT_NE(catcher.warnings[0].file.find("gone.png"), std::string::npos);
    // The shared texture is the one drawn: red left, blue right.
    glClear(GL_COLOR_BUFFER_BIT);
    scene.Draw(0.0f);
    EXPECT_EQ(PixelAt(16, 32), kRed);
    EXPECT_EQ(PixelAt(48, 32), kBlue);
}

TEST_F(SceneDrawTest, HierarchyDeeperThanTheMatrixStackIsCutAndDrawsWithoutOverflow) {
    GLint maxDepth = 0;
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &maxDepth);
    Bytes chain = sb::MeshNode(SmallSquare(0.1f));
    // Wraps from the inside out, so the mesh ends up deepest. The finished chain has maxDepth + 11
    // levels, more than the stack can hold.
    for (int i = 0; i < maxDepth + 10; ++i) chain = sb::Node(2, Bytes(), {}, {chain});
    Scene scene;
    Load(scene, sb::SceneFile({chain}, {}));
    ASSERT_EQ(catcher.warnings.size(), 1u);
    EXPECT_NE(catcher.warnings[0].reason.find("deeper than"), std::string::npos);
    // The root counts as level 1, and following first children is enough because the chain has no
    // branches.
    int depth = 1;
    for (const SceneNode* node = &scene.roots[0]; !node->children.empty();
         node = &node->children[0]) {
        ++depth;
    }
    // With a stack of 32, 30 levels remain. The matrix already in use and the one pushed below
    // take the other two places, so one push per level just fits.
    EXPECT_EQ(depth, maxDepth - 2);
    glPushMatrix();  // what a routine may hold around its scenes
    scene.Draw(0.0f);
    glPopMatrix();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneDrawTest, EmptySceneDrawsNothingAndChangesNoState) {
    Scene scene;
    Load(scene, Bytes().U32(0));
    // Enabled beforehand so that a Draw which switched texturing off without drawing any mesh
    // would show.
    glEnable(GL_TEXTURE_2D);
    const std::array<float, 16> before = Modelview();
    scene.Draw(100.0f);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(Modelview(), before);
    EXPECT_EQ(PixelAt(32, 32), kBlack);
}

}  // namespace
