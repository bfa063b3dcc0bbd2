// What scene drawing leaves out: meshes found closed at load (and which side of them hides),
// pictures that stay the same with culling on and off under a perspective camera, nodes outside
// the view skipped while their children are drawn, face culling held back where the GL state
// would let a hidden face show, and near meshes drawn first without settling any tie of depths
// differently.
#include <GL/glu.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/content.h"
#include "gl_fixture.h"
#include "scene/scene.h"
#include "support/scene_bytes.h"
#include "support/test_pictures.h"
#include "support/warning_catcher.h"
#include "support/working_folder.h"

namespace {

namespace sb = scene_bytes;

// The four corners of each face of a cube from −1 to 1, counter-clockwise seen from outside.
constexpr float kCubeFaces[6][4][3] = {
    {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},      // +x
    {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},  // −x
    {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},      // +y
    {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},  // −y
    {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},      // +z
    {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},  // −z
};

struct CubeShape {
    Vec3 centre{0, 0, 0};
    float half = 1.0f;
    bool inward = false;      // faces wound to look inwards
    int missingFace = -1;     // index into kCubeFaces left out
    int turnedFace = -1;      // both triangles wound the other way
    int turnedTriangle = -1;  // one triangle (0..11) wound the other way
};

// Appends the cube's triangles to m, every triangle with vertex records of its own (as the forge
// writes meshes) or sharing the records of earlier triangles at the same corner.
void AddCube(sb::MeshBody& m, const CubeShape& c, bool separateRecords = false) {
    auto corner = [&](const float* p) -> std::uint16_t {
        const Vec3 v{c.centre.x + c.half * p[0], c.centre.y + c.half * p[1],
                       c.centre.z + c.half * p[2]};
        if (!separateRecords) {
            for (std::size_t i = 0; i < m.vertices.size(); ++i) {
                const Vec3& w = m.vertices[i];
                if (w.x == v.x && w.y == v.y && w.z == v.z) return static_cast<std::uint16_t>(i);
            }
        }
        m.vertices.push_back(v);
        return static_cast<std::uint16_t>(m.vertices.size() - 1);
    };
    for (int f = 0; f < 6; ++f) {
        if (f == c.missingFace) continue;
        const auto& q = kCubeFaces[f];
        const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int t = 0; t < 2; ++t) {
            bool turned = c.inward != (f == c.turnedFace);
            if (2 * f + t == c.turnedTriangle) turned = !turned;
            const int* k = triangles[t];
            const std::uint16_t a = corner(q[k[0]]), b = corner(q[k[1]]), d = corner(q[k[2]]);
            m.faces.push_back(turned ? sb::Face{a, d, b} : sb::Face{a, b, d});
        }
    }
}

sb::MeshBody Cube(const CubeShape& c, bool separateRecords = false) {
    sb::MeshBody m;
    AddCube(m, c, separateRecords);
    return m;
}

// A square from (-s,-s) to (s,s) in the plane z, facing +z (or −z when turned); open.
sb::MeshBody Square(float s, float z, bool turned = false, std::uint16_t material = 0xFFFF) {
    sb::MeshBody m;
    m.vertices = {{-s, -s, z}, {s, -s, z}, {s, s, z}, {-s, s, z}};
    m.faces = turned ? std::vector<sb::Face>{sb::Face{0, 2, 1}, sb::Face{0, 3, 2}}
                     : std::vector<sb::Face>{sb::Face{0, 1, 2}, sb::Face{0, 2, 3}};
    m.material = material;
    return m;
}

// A tetrahedron, closed, outward.
sb::MeshBody Tetrahedron() {
    sb::MeshBody m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    m.faces = {sb::Face{0, 2, 1}, sb::Face{0, 1, 3}, sb::Face{0, 3, 2}, sb::Face{1, 2, 3}};
    return m;
}

class SceneCullTest : public GLTest {
  protected:
    int TargetWidth() const override { return 96; }
    int TargetHeight() const override { return 72; }

    void SetUp() override {
        GLTest::SetUp();
        base_ = std::filesystem::current_path();
    }

    void TearDown() override {
        glDisable(GL_CULL_FACE);
        glDisable(GL_ALPHA_TEST);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        GLTest::TearDown();
    }

    void Load(Scene& scene, const Bytes& bytes) {
        std::filesystem::current_path(base_);
        bytes.WriteTo("test.sgo");
        scene.Load("test.sgo");
        std::filesystem::current_path(base_);
    }

    // The show's set-up: a perspective camera at the origin looking along −z, a light at the
    // eye, one-sided lighting, the depth test keeping the nearest or equal surface.
    void SetUpShowState() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, static_cast<double>(TargetWidth()) / TargetHeight(), 0.5, 50.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        SetUpLighting();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }

    // Clears, draws the scene with the culling switch as given, reads the picture back.
    std::vector<std::uint8_t> Render(Scene& scene, bool culling, SceneDrawCounts& counts) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.culling = culling;
        counts = scene.Draw(0.0f);
        return ReadAll();
    }

    WorkingFolder folder;
    WarningCatcher catcher;
    std::filesystem::path base_;
};

TEST_F(SceneCullTest, ClosedMeshesAreFoundByTheirEdges) {
    sb::MeshBody twoCubes = Cube({{-2, 0, 0}});
    AddCube(twoCubes, {{2, 0, 0}});
    sb::MeshBody mixedCubes = Cube({{-2, 0, 0}});
    AddCube(mixedCubes, {{2, 0, 0}, 1.0f, true});
    sb::MeshBody fin = Tetrahedron();  // a third face on the edge from corner 0 to corner 1
    fin.vertices.push_back({0.5f, -1, 0});
    fin.faces.push_back(sb::Face{0, 1, 4});
    sb::MeshBody sheet;  // a triangle and its twin facing the other way
    sheet.vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}};
    sheet.faces = {sb::Face{0, 1, 2}, sb::Face{0, 2, 1}};
    sb::MeshBody square;  // two triangles and their twins: the diagonal carries four faces
    square.vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    square.faces = {sb::Face{0, 1, 2}, sb::Face{0, 2, 3}, sb::Face{0, 2, 1}, sb::Face{0, 3, 2}};
    sb::MeshBody triangle = sheet;
    triangle.faces.resize(1);
    sb::MeshBody sliver = Cube({});  // a triangle with two corners at one point
    sliver.faces.push_back(sb::Face{0, 0, 1});
    sb::MeshBody inner = Cube({});  // a loose triangle inside the cube
    inner.vertices.insert(inner.vertices.end(),
                          {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}});
    inner.faces.push_back(sb::Face{8, 9, 10});

    struct Case {
        const char* name;
        sb::MeshBody mesh;
        HiddenSide hidden;
        std::size_t surfaces;  // boxes kept for the closed surfaces
    };
    const Case cases[] = {
        {"cube", Cube({}), HiddenSide::kBack, 1},
        {"cube with vertex records per triangle", Cube({}, true), HiddenSide::kBack, 1},
        {"cube wound inwards", Cube({{0, 0, 0}, 1.0f, true}), HiddenSide::kFront, 1},
        {"two cubes", twoCubes, HiddenSide::kBack, 2},
        {"tetrahedron", Tetrahedron(), HiddenSide::kBack, 1},
        {"triangle and its turned twin", sheet, HiddenSide::kBack, 1},
        {"cube missing a face", Cube({{0, 0, 0}, 1.0f, false, 4}), HiddenSide::kNone, 0},
        {"cube with one face turned", Cube({{0, 0, 0}, 1.0f, false, -1, 2}), HiddenSide::kNone, 0},
        {"cube with one triangle turned", Cube({{0, 0, 0}, 1.0f, false, -1, -1, 7}),
         HiddenSide::kNone, 0},
        {"cube beside an inward cube", mixedCubes, HiddenSide::kNone, 0},
        {"three faces along one edge", fin, HiddenSide::kNone, 0},
        {"cube with a sliver", sliver, HiddenSide::kNone, 0},
        {"cube with a triangle inside", inner, HiddenSide::kNone, 0},
        {"square and its turned twin", square, HiddenSide::kNone, 0},
        {"one triangle", triangle, HiddenSide::kNone, 0},
        {"no faces", sb::MeshBody{}, HiddenSide::kNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Load(scene, sb::SceneFile({sb::MeshNode(c.mesh)}, {}));
        ASSERT_EQ(scene.rootCount(), 1);
        const Mesh* mesh = scene.roots[0].mesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->hiddenSide, c.hidden);
        EXPECT_EQ(mesh->closedBounds.size(), c.surfaces);
    }
    EXPECT_TRUE(catcher.warnings.empty());
}

TEST_F(SceneCullTest, BoundsHoldEveryCornerAndNothingElse) {
    sb::MeshBody m = Cube({{1, 2, -3}, 0.5f});
    m.vertices.push_back({100, 100, 100});  // a vertex no face uses
    Scene scene;
    Load(scene, sb::SceneFile({sb::MeshNode(m)}, {}));
    const Mesh& mesh = *scene.roots[0].mesh();
    EXPECT_EQ(mesh.bounds.min.x, 0.5f);
    EXPECT_EQ(mesh.bounds.min.y, 1.5f);
    EXPECT_EQ(mesh.bounds.min.z, -3.5f);
    EXPECT_EQ(mesh.bounds.max.x, 1.5f);
    EXPECT_EQ(mesh.bounds.max.y, 2.5f);
    EXPECT_EQ(mesh.bounds.max.z, -2.5f);
}

// Each scene is drawn under the camera at the origin; culling must leave every pixel as it
// was, and must have culled what the case expects (so that the comparison means something).
TEST_F(SceneCullTest, CullingLeavesThePictureAsDrawnWithout) {
    const sb::Animation turned{{{0, {0, 0, -5}}}, {{0, 0.7f, {1, 1, 0}}}, {}};
    const sb::Animation turnedLeft{{{0, {-1.6f, 0.3f, -6}}}, {{0, 2.1f, {0.3f, 1, 0.2f}}}, {}};
    const sb::Animation farRight{{{0, {20, 0, -5}}}, {}, {}};
    const sb::Animation atTheEdge{{{0, {2.3f, 0, -5}}}, {{0, 0.5f, {0, 1, 0}}}, {}};
    const sb::Animation mirrored{
        {{0, {0, 0, -5}}}, {{0, 0.8f, {1, 1, 0.3f}}}, {{0, {-1, 1.2f, 1}}}};
    const sb::Animation cutByNear{{{0, {0.3f, 0.2f, -1.2f}}}, {{0, 0.4f, {0, 1, 0}}}, {}};
    struct Case {
        const char* name;
        std::vector<Bytes> roots;
        std::uint32_t faceCulled;
        std::uint32_t outsideView;
    };
    const Case cases[] = {
        {"closed cubes in view",
         {sb::MeshNode(Cube({}), turned), sb::MeshNode(Cube({{0, 0, 0}, 0.6f}), turnedLeft)},
         2,
         0},
        {"a cube outside the view beside one in it",
         {sb::MeshNode(Cube({}), farRight), sb::MeshNode(Cube({}), turned)},
         1,
         1},
        {"a cube across the edge of the view", {sb::MeshNode(Cube({}), atTheEdge)}, 1, 0},
        {"a mirrored cube", {sb::MeshNode(Cube({}), mirrored)}, 1, 0},
        {"an inward cube seen from outside",
         {sb::MeshNode(Cube({{0, 0, 0}, 1.0f, true}), turned)},
         1,
         0},
        {"the eye inside a closed cube",
         {sb::MeshNode(Cube({{0, 0, 0}, 3.0f}), {{}, {{0, 0.3f, {0, 1, 0}}}, {}})},
         0,
         0},
        {"the eye inside an inward cube",
         {sb::MeshNode(Cube({{0, 0, 0}, 3.0f, true}), {{}, {{0, 0.3f, {0, 1, 0}}}, {}})},
         0,
         0},
        {"a cube cut by the near plane", {sb::MeshNode(Cube({}), cutByNear)}, 0, 0},
    };
    SetUpShowState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Load(scene, sb::SceneFile(c.roots, {}));
        SceneDrawCounts whole, culled;
        const std::vector<std::uint8_t> reference = Render(scene, false, whole);
        const std::vector<std::uint8_t> picture = Render(scene, true, culled);
        EXPECT_EQ(whole.meshesFaceCulled + whole.meshesOutsideView, 0u);
        EXPECT_EQ(culled.meshesFaceCulled, c.faceCulled);
        EXPECT_EQ(culled.meshesOutsideView, c.outsideView);
        std::size_t lit = 0, differing = 0;
        for (std::size_t i = 0; i < reference.size(); ++i) {
            lit += reference[i] != 0;
            differing += reference[i] != picture[i];
        }
        EXPECT_GT(lit, 0u) << "the case draws nothing";
        EXPECT_EQ(differing, 0u);
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        GLint frontFace = 0, cullFace = 0;
        glGetIntegerv(GL_FRONT_FACE, &frontFace);
        glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
        EXPECT_EQ(frontFace, GL_CCW);
        EXPECT_EQ(cullFace, GL_BACK);
    }
}

TEST_F(SceneCullTest, NodeOutsideTheViewIsSkippedAndItsChildDrawn) {
    // The parent stands far to the right; its child is moved back in front of the camera.
    const sb::Animation farRight{{{0, {20, 0, -5}}}, {}, {}};
    const sb::Animation backToTheMiddle{{{0, {-20, 0, 0}}}, {{0, 0.6f, {1, 1, 0}}}, {}};
    Scene scene;
    Load(scene,
         sb::SceneFile(
             {sb::MeshNode(Cube({}), farRight, {sb::MeshNode(Cube({}), backToTheMiddle)})}, {}));
    SetUpShowState();
    SceneDrawCounts counts;
    Render(scene, true, counts);
    EXPECT_EQ(counts.meshesOutsideView, 1u);
    EXPECT_EQ(counts.meshesDrawn, 1u);
    EXPECT_NE(PixelAt(TargetWidth() / 2, TargetHeight() / 2), (std::array<int, 3>{0, 0, 0}));
}

// Where a face turned away could reach a pixel, or the caller culls already, closed meshes are
// drawn whole; the state each case sets is left as it was.
TEST_F(SceneCullTest, FaceCullingOnlyWhereTheNearestSurfaceWins) {
    struct Case {
        const char* name;
        void (*set)();
        std::uint32_t faceCulled;
    };
    const Case cases[] = {
        {"the show's state", [] {}, 1},
        {"depth test off", [] { glDisable(GL_DEPTH_TEST); }, 0},
        {"depth test passing farther surfaces", [] { glDepthFunc(GL_GEQUAL); }, 0},
        {"depth writes off", [] { glDepthMask(GL_FALSE); }, 0},
        {"blending", [] { glEnable(GL_BLEND); }, 0},
        {"alpha test", [] { glEnable(GL_ALPHA_TEST); }, 0},
        {"face culling on already", [] { glEnable(GL_CULL_FACE); }, 0},
    };
    Scene scene;
    Load(scene, sb::SceneFile({sb::MeshNode(Cube({}), {{{0, {0, 0, -5}}}, {}, {}})}, {}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpShowState();
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_CULL_FACE);
        c.set();
        const bool cullingBefore = glIsEnabled(GL_CULL_FACE);
        const SceneDrawCounts counts = scene.Draw(0.0f);
        EXPECT_EQ(counts.meshesDrawn, 1u);
        EXPECT_EQ(counts.meshesFaceCulled, c.faceCulled);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, cullingBefore);
    }
}

// Nearer meshes move ahead of those wholly behind them; a mesh whose depths can meet another's
// keeps its place, so a tie is won by the same mesh as in the file's order (the later one,
// with the show's less-or-equal test). Each case is drawn with the culling switch off (file
// order) and on; the meshes are open, so only the order differs.
TEST_F(SceneCullTest, NearMeshesFirstWhereNoTieOfDepthsCanChange) {
    // Open boxes (cubes without their −z face), so that face culling keeps out of the picture.
    const auto Box = [](float half, float z = 0) { return Cube({{0, 0, z}, half, false, 5}); };
    const sb::Animation atFive{{{0, {0, 0, -5}}}, {}, {}};
    const sb::Animation nearLeft{{{0, {-0.8f, 0.2f, -2.5f}}}, {{0, 0.6f, {1, 1, 0}}}, {}};
    const sb::Animation nearRight{{{0, {0.9f, -0.2f, -3}}}, {{0, 0.9f, {0, 1, 1}}}, {}};
    // A square turned away from the viewer on the same plane as the lit one, and a triangle much
    // nearer in the same mesh, so that the mesh reaches nearer than the square it ties with.
    sb::MeshBody turnedWithNearTip = Square(1.5f, 0, true);
    turnedWithNearTip.vertices.insert(turnedWithNearTip.vertices.end(),
                                      {{1.2f, 1.0f, 3.0f}, {1.6f, 1.0f, 3.0f}, {1.4f, 1.3f, 3.0f}});
    turnedWithNearTip.faces.push_back(sb::Face{4, 5, 6});
    // A floor facing up from behind the eye to far ahead: its depths take in every depth.
    sb::MeshBody floor;
    floor.vertices = {{-4, -1, 5}, {4, -1, 5}, {4, -1, -20}, {-4, -1, -20}};
    floor.faces = {sb::Face{0, 1, 2}, sb::Face{0, 2, 3}};
    const sb::Animation onTheFloor{{{0, {0.3f, -0.5f, -4}}}, {{0, 0.5f, {0, 1, 0}}}, {}};
    struct Case {
        const char* name;
        std::vector<Bytes> roots;
        std::uint32_t drawnEarly;
    };
    const Case cases[] = {
        {"a wall, then two cubes before it",
         {sb::MeshNode(Square(4, -3), atFive), sb::MeshNode(Box(0.5f), nearLeft),
          sb::MeshNode(Box(0.4f), nearRight)},
         2},
        {"cubes already nearest first",
         {sb::MeshNode(Box(0.5f), nearLeft), sb::MeshNode(Square(4, -3), atFive)},
         0},
        {"a mesh reaching nearer, tied on a plane with the one before it",
         {sb::MeshNode(Square(1.5f, 0), atFive), sb::MeshNode(turnedWithNearTip, atFive)},
         0},
        {"a cube behind a square tied with a mesh reaching nearer",
         {sb::MeshNode(Box(1.0f, -4), atFive), sb::MeshNode(Square(1.5f, 0), atFive),
          sb::MeshNode(turnedWithNearTip, atFive)},
         2},
        {"a floor reaching behind the eye, then a box standing on it",
         {sb::MeshNode(floor), sb::MeshNode(Box(0.5f), onTheFloor)},
         0},
    };
    SetUpShowState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Load(scene, sb::SceneFile(c.roots, {}));
        SceneDrawCounts fileOrder, ordered;
        const std::vector<std::uint8_t> reference = Render(scene, false, fileOrder);
        const std::vector<std::uint8_t> picture = Render(scene, true, ordered);
        EXPECT_EQ(fileOrder.meshesDrawnEarly, 0u);
        EXPECT_EQ(ordered.meshesDrawnEarly, c.drawnEarly);
        EXPECT_EQ(ordered.meshesDrawn, c.roots.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < reference.size(); ++i) differing += reference[i] != picture[i];
        EXPECT_EQ(differing, 0u);
    }
}

// Drawn nearest first, the scene still leaves texturing and the modelview as the file's order
// leaves them: set up by the file's last mesh, and the caller's matrix.
TEST_F(SceneCullTest, ReorderedDrawLeavesTheStateOfTheFilesOrder) {
    std::filesystem::create_directories("data/scenes");
    ASSERT_TRUE(
        WriteTestPicture("data/scenes/grey.png", 2, 2, 3, std::vector<std::uint8_t>(12, 128)));
    const sb::Animation atFive{{{0, {0, 0, -5}}}, {}, {}};
    const sb::Animation near{{{0, {0, 0, -2}}}, {}, {}};
    struct Case {
        const char* name;
        std::uint16_t farMaterial, nearMaterial;  // the far mesh comes first in the file
        bool texturedAfter;
    };
    const Case cases[] = {
        {"last in the file without material", 0, 0xFFFF, false},
        {"last in the file with material", 0xFFFF, 0, true},
    };
    SetUpShowState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Load(scene, sb::SceneFile({sb::MeshNode(Square(3, 0, false, c.farMaterial), atFive),
                                   sb::MeshNode(Square(0.3f, 0, false, c.nearMaterial), near)},
                                  {sb::Material("grey.png")}));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glTranslatef(0.1f, 0.2f, 0.3f);
        std::array<float, 16> before{}, after{};
        glGetFloatv(GL_MODELVIEW_MATRIX, before.data());
        const SceneDrawCounts counts = scene.Draw(0.0f);
        glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
        glLoadIdentity();
        EXPECT_EQ(counts.meshesDrawnEarly, 1u);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, c.texturedAfter);
        EXPECT_EQ(before, after);
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1);
    }
}

}  // namespace
