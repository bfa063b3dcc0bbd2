// The party place: hall, stage and screen frame, loudspeaker stacks, lighting truss, rows of
// tables with computers, chairs and seated people, a standing crowd, banners; a mirror ball,
// blinking lamps and a few moving people give it life. Its tracks cover the longest
// routine that draws it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "scenes/figure.h"
#include "scenes/hall_layout.h"
#include "scenes/mesh_builder.h"
#include "scenes/rotation_keys.h"
#include "scenes/scene_kit.h"
#include "scenes/sight.h"

namespace forge::scenery {
namespace {

namespace L = layout;

constexpr SceneIndex kScene = kPartyPlace;
constexpr std::uint32_t kLengthMs = SceneLength(kScene);

// Small deterministic generator for jitter (placement, colours).
class Dice {
  public:
    explicit Dice(std::uint32_t seed) : state_(seed) {}
    float Unit() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    int Below(int n) { return static_cast<int>(Unit() * n) % n; }

  private:
    std::uint32_t state_;
};

struct Materials {
    std::uint16_t floor, wall, ceiling, stage, black, speaker, truss, lamp, lampWarm, mirror,
        tableWood, plastic, screenBlue, screenGreen, keyboard, people, chair, bannerLeft,
        bannerRight, bannerBack;
};

Materials MakeMaterials(BuiltScene& b) {
    Materials m;
    const float hallW = L::kHallRight - L::kHallLeft, hallD = L::kHallFront - L::kHallBack;
    // The floor is one quad with 0..1 coordinates; the material repeats the carpet.
    m.floor = AddMaterial(b, "pp_carpet.jpg",
                          CarpetTexture(256, {0.16f, 0.18f, 0.32f}, {0.7f, 0.2f, 0.2f}, 11u),
                          hallW / 16.0f, hallD / 16.0f);
    m.wall = AddMaterial(b, "pp_wall.jpg", ConcreteTexture(256, {0.62f, 0.6f, 0.57f}, 12u));
    m.ceiling = AddMaterial(b, "pp_ceiling.jpg", MetalTexture(128, {0.3f, 0.3f, 0.33f}, 13u));
    m.stage = AddMaterial(b, "pp_stage.jpg",
                          WoodTexture(256, {0.55f, 0.36f, 0.2f}, {0.3f, 0.18f, 0.1f}, 14u));
    m.black = AddMaterial(b, "pp_black.jpg", FabricTexture(128, {0.12f, 0.12f, 0.14f}, 15u));
    m.speaker = AddMaterial(b, "pp_speaker.jpg", SpeakerTexture(128));
    m.truss = AddMaterial(b, "pp_truss.jpg", MetalTexture(128, {0.8f, 0.8f, 0.85f}, 16u));
    m.lamp = AddMaterial(b, "pp_lamp_blue.jpg", LampTexture(64, {0.2f, 0.5f, 1.0f}));
    m.lampWarm = AddMaterial(b, "pp_lamp_warm.jpg", LampTexture(64, {1.0f, 0.55f, 0.1f}));
    m.mirror = AddMaterial(b, "pp_mirror.jpg", MirrorTilesTexture(128, 17u), 2.0f, 1.0f);
    m.tableWood = AddMaterial(b, "pp_table.jpg",
                              WoodTexture(256, {0.78f, 0.66f, 0.48f}, {0.6f, 0.48f, 0.32f}, 18u));
    m.plastic = AddMaterial(b, "pp_plastic.jpg", PlasticTexture(128, {0.82f, 0.8f, 0.72f}, 19u));
    m.screenBlue =
        AddMaterial(b, "pp_screen_blue.jpg", ScreenGlowTexture(128, {0.3f, 0.55f, 1.0f}, 20u));
    m.screenGreen =
        AddMaterial(b, "pp_screen_green.jpg", ScreenGlowTexture(128, {0.3f, 1.0f, 0.45f}, 21u));
    m.keyboard = AddMaterial(b, "pp_keyboard.jpg", KeyboardTexture(128));
    m.people = AddMaterial(b, "pp_people.jpg", FigureAtlas());
    m.chair = AddMaterial(b, "pp_chair.jpg", FabricTexture(128, {0.2f, 0.25f, 0.55f}, 22u));
    m.bannerLeft = AddMaterial(
        b, "pp_banner_left.jpg",
        TextBoardTexture(512, 128, {"PARTYPLACE 2026", "real time - no limits"}, {1.0f, 0.9f, 0.3f},
                         {0.35f, 0.05f, 0.4f}, {0.1f, 0.02f, 0.2f}, "DejaVu Sans Bold"));
    m.bannerRight =
        AddMaterial(b, "pp_banner_right.jpg",
                    TextBoardTexture(512, 128, {"DEMO COMPO TONIGHT", "bring your own machine"},
                                     {0.2f, 1.0f, 0.9f}, {0.05f, 0.2f, 0.35f},
                                     {0.02f, 0.08f, 0.15f}, "DejaVu Sans Bold"));
    m.bannerBack = AddMaterial(
        b, "pp_banner_back.jpg",
        TextBoardTexture(512, 128, {"NO SLEEP TILL THE DEADLINE"}, {1.0f, 1.0f, 1.0f},
                         {0.7f, 0.1f, 0.1f}, {0.35f, 0.02f, 0.02f}, "DejaVu Sans Bold"));
    return m;
}

// A rectangle [a0, a1] × [b0, b1] of a plane, cut into a grid by the edges of the holes and
// without the cells inside them; `corner` places a point of the plane, `uv` gives its texture
// coordinates, so the cells join as the whole would. Cells share whole edges: no T-junctions
// where the rasteriser could leave a crack.
struct Rect {
    float a0, a1, b0, b1;
};

template <typename Corner, typename TexCoord>
void RectWithHoles(MeshBuilder& mb, Rect whole, const std::vector<Rect>& holes, Corner corner,
                   TexCoord uv) {
    std::vector<float> as{whole.a0, whole.a1}, bs{whole.b0, whole.b1};
    for (const Rect& h : holes) {
        for (float a : {h.a0, h.a1}) {
            if (a > whole.a0 && a < whole.a1) as.push_back(a);
        }
        for (float b : {h.b0, h.b1}) {
            if (b > whole.b0 && b < whole.b1) bs.push_back(b);
        }
    }
    for (auto* cuts : {&as, &bs}) {
        std::sort(cuts->begin(), cuts->end());
        cuts->erase(std::unique(cuts->begin(), cuts->end()), cuts->end());
    }
    for (std::size_t j = 0; j + 1 < bs.size(); ++j) {
        for (std::size_t i = 0; i + 1 < as.size(); ++i) {
            const float a0 = as[i], a1 = as[i + 1], b0 = bs[j], b1 = bs[j + 1];
            const bool inHole = std::any_of(holes.begin(), holes.end(), [&](const Rect& h) {
                return a0 >= h.a0 && a1 <= h.a1 && b0 >= h.b0 && b1 <= h.b1;
            });
            if (inHole) continue;
            mb.Quad(corner(a0, b0), corner(a1, b0), corner(a1, b1), corner(a0, b1), uv(a0, b0),
                    uv(a1, b0), uv(a1, b1), uv(a0, b1));
        }
    }
}

void AddRoom(BuiltScene& b, const Materials& m, std::vector<NodeData>& statics) {
    const float x0 = L::kHallLeft, x1 = L::kHallRight, z0 = L::kHallBack, z1 = L::kHallFront;
    // The floor is one picture over the whole hall, less the part under the stage.
    MeshBuilder floor(m.floor);
    RectWithHoles(
        floor, {x0, x1, -z1, -z0}, {{L::kStageLeft, L::kStageRight, -L::kStageFront, -z0}},
        [](float x, float minusZ) {
            return Vec3{x, L::kFloor, -minusZ};
        },
        [&](float x, float minusZ) {
            return UV{(x - x0) / (x1 - x0), (z1 + minusZ) / (z1 - z0)};
        });
    statics.push_back(MeshNode(floor.Take()));

    // The wall behind the stage stands behind the curtain, which covers it from wall to wall.
    MeshBuilder walls(m.wall);
    walls.Box({x0, L::kFloor, z0}, {x1, L::kCeiling, z1}, UvMode::kWorld, 24.0f, BoxFacing::kInward,
              kFacePlusX | kFaceMinusX | kFacePlusZ);
    statics.push_back(MeshNode(walls.Take()));

    MeshBuilder ceiling(m.ceiling);
    ceiling.Box({x0, L::kFloor, z0}, {x1, L::kCeiling, z1}, UvMode::kWorld, 12.0f,
                BoxFacing::kInward, kFacePlusY);
    statics.push_back(MeshNode(ceiling.Take()));
    // Ceiling beams every 24 units give the roof some depth: whole boxes, so the mesh is closed
    // and the show culls the faces against the walls and the roof with the other hidden ones.
    MeshBuilder beams(m.ceiling);
    for (float z = z0 + 20.0f; z < z1; z += 24.0f) {
        beams.Box({x0, L::kCeiling - 2.5f, z}, {x1, L::kCeiling, z + 1.5f}, UvMode::kWorld, 12.0f);
    }
    statics.push_back(MeshNode(beams.Take()));
    b.keepOut.push_back({{x0, L::kCeiling - 2.5f, z0}, {x1, L::kCeiling, z1}});

    // Banners on both side walls and on the wall behind the audience.
    MeshBuilder left(m.bannerLeft), right(m.bannerRight), back(m.bannerBack);
    // A hand's breadth off the walls, so the 16-bit depth buffer keeps them apart from afar.
    const float bz0 = -5.0f, bz1 = 55.0f, by0 = 36.0f, by1 = 51.0f, off = 1.0f;
    // Wound to face the room (texture corners where they always were).
    left.Quad({x0 + off, by0, bz0}, {x0 + off, by1, bz0}, {x0 + off, by1, bz1},
              {x0 + off, by0, bz1}, {0, 0}, {0, 1}, {1, 1}, {1, 0});
    right.Quad({x1 - off, by0, bz1}, {x1 - off, by1, bz1}, {x1 - off, by1, bz0},
               {x1 - off, by0, bz0}, {0, 0}, {0, 1}, {1, 1}, {1, 0});
    back.Quad({25.0f, by0, z1 - off}, {-30.0f, by0, z1 - off}, {-30.0f, by1, z1 - off},
              {25.0f, by1, z1 - off}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    statics.push_back(MeshNode(left.Take()));
    statics.push_back(MeshNode(right.Take()));
    statics.push_back(MeshNode(back.Take()));
}

void AddStageAndScreen(BuiltScene& b, const Materials& m, const std::vector<Vec3>& eyes,
                       std::vector<NodeData>& statics) {
    // Whole boxes: the stage with its steps is a closed mesh, whose faces on the floor, against
    // the curtain and inside the stage the show culls.
    MeshBuilder stage(m.stage);
    stage.Box({L::kStageLeft, 0.0f, L::kHallBack}, {L::kStageRight, L::kStageTop, L::kStageFront},
              UvMode::kWorld, 16.0f);
    // Two steps up at the front corners.
    stage.Box({L::kStageLeft + 2.0f, 0.0f, L::kStageFront},
              {L::kStageLeft + 12.0f, 3.0f, L::kStageFront + 3.0f}, UvMode::kWorld, 16.0f);
    stage.Box({L::kStageRight - 12.0f, 0.0f, L::kStageFront},
              {L::kStageRight - 2.0f, 3.0f, L::kStageFront + 3.0f}, UvMode::kWorld, 16.0f);
    statics.push_back(MeshNode(stage.Take()));

    // Frame around the screen. Its front face stands a little before the screen plane but
    // only outside the picture, and a black back board sits behind the picture.
    MeshBuilder frame(m.black);
    const float fz0 = L::kScreenZ - 2.0f, fz1 = L::kScreenZ + 0.4f, w = 3.0f;
    frame.Box({L::kScreenLeft - w, L::kStageTop, fz0}, {L::kScreenLeft, L::kScreenTop + w, fz1});
    frame.Box({L::kScreenRight, L::kStageTop, fz0}, {L::kScreenRight + w, L::kScreenTop + w, fz1});
    frame.Box({L::kScreenLeft, L::kScreenTop, fz0}, {L::kScreenRight, L::kScreenTop + w, fz1});
    frame.Box({L::kScreenLeft, L::kStageTop, fz0}, {L::kScreenRight, L::kScreenBottom, fz1});
    frame.Box({L::kScreenLeft, L::kScreenBottom, fz0 - 1.0f},
              {L::kScreenRight, L::kScreenTop, L::kScreenZ - 1.5f});
    statics.push_back(MeshNode(frame.Take()));

    // Curtains behind the stage from wall to wall, less what lies inside the stage and what the
    // frame with its back board (a solid slab just behind fz0) hides from every camera.
    MeshBuilder curtain(m.black);
    const float cz = L::kHallBack + 1.0f;
    std::vector<Rect> hidden{{L::kStageLeft, L::kStageRight, L::kFloor, L::kStageTop}};
    const Box shadow = ShadowOnPlaneZ({{L::kScreenLeft - w, L::kStageTop, fz0 + 0.1f},
                                       {L::kScreenRight + w, L::kScreenTop + w, fz0 + 0.1f}},
                                      cz, eyes, 0.5f);
    if (shadow.min.x < shadow.max.x && shadow.min.y < shadow.max.y) {
        hidden.push_back({shadow.min.x, shadow.max.x, shadow.min.y, shadow.max.y});
    }
    RectWithHoles(
        curtain, {L::kHallLeft, L::kHallRight, L::kFloor, L::kCeiling}, hidden,
        [&](float x, float y) {
            return Vec3{x, y, cz};
        },
        [&](float x, float y) {
            return UV{(x - L::kHallLeft) / 8.0f, (y - L::kFloor) / 8.0f};
        });
    statics.push_back(MeshNode(curtain.Take()));

    b.keepOut.push_back({{L::kStageLeft, 0.0f, L::kHallBack},
                         {L::kStageRight, L::kStageTop, L::kStageFront + 3.0f}});
    b.keepOut.push_back(
        {{L::kScreenLeft - w, 0.0f, L::kHallBack}, {L::kScreenRight + w, L::kScreenTop + w, fz1}});
}

void AddSpeakers(BuiltScene& b, const Materials& m, std::vector<NodeData>& statics) {
    MeshBuilder body(m.black), front(m.speaker);
    for (float xc : {L::kStageLeft - 9.0f, L::kStageRight + 9.0f}) {
        const float zc = -66.0f;
        for (int level = 0; level < 3; ++level) {
            const float y0 = level * 12.5f, y1 = y0 + 12.0f;
            const float x0 = xc - 6.0f, x1 = xc + 6.0f, z0 = zc - 5.0f, z1 = zc + 5.0f;
            body.Box({x0, y0, z0}, {x1, y1, z1}, UvMode::kPerFace, 1.0f, BoxFacing::kOutward,
                     kAllFaces & ~kFacePlusZ);
            front.Quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0}, {1, 0},
                       {1, 1}, {0, 1});
        }
        b.keepOut.push_back({{xc - 6.0f, 0.0f, zc - 5.0f}, {xc + 6.0f, 37.0f, zc + 5.0f}});
    }
    statics.push_back(MeshNode(body.Take()));
    statics.push_back(MeshNode(front.Take()));
}

// A bar of square section between two points (for truss chords and braces).
void Bar(MeshBuilder& mb, Vec3 a, Vec3 c, float half) {
    const Vec3 dir = c - a;
    const float len = Length(dir);
    const Vec3 ay = Normalized(dir);
    const Vec3 ref = std::fabs(ay.y) > 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 ax = Normalized(ay.Cross(ref));
    const Vec3 az = ay.Cross(ax);
    Xform x;
    x.origin = a;
    x.ax = ax;
    x.ay = ay;
    x.az = az;
    const Xform saved = mb.GetXform();
    mb.SetXform(x);
    mb.Box({-half, 0.0f, -half}, {half, len, half}, UvMode::kWorld, 4.0f);
    mb.SetXform(saved);
}

constexpr float kTrussY = 52.0f, kTrussZ = -58.0f, kTrussX0 = -62.0f, kTrussX1 = 57.0f;

void AddTruss(BuiltScene& b, const Materials& m, std::vector<NodeData>& statics) {
    MeshBuilder truss(m.truss);
    const float h = 1.5f;  // half the truss section
    for (float dy : {-h, h}) {
        for (float dz : {-h, h}) {
            Bar(truss, {kTrussX0, kTrussY + dy, kTrussZ + dz},
                {kTrussX1, kTrussY + dy, kTrussZ + dz}, 0.25f);
        }
    }
    for (float x = kTrussX0; x + 4.0f <= kTrussX1; x += 4.0f) {
        Bar(truss, {x, kTrussY - h, kTrussZ + h}, {x + 4.0f, kTrussY + h, kTrussZ + h}, 0.15f);
        Bar(truss, {x, kTrussY + h, kTrussZ - h}, {x + 4.0f, kTrussY - h, kTrussZ - h}, 0.15f);
    }
    // Towers at both ends.
    for (float xc : {kTrussX0, kTrussX1}) {
        for (float dx : {-h, h}) {
            for (float dz : {-h, h}) {
                Bar(truss, {xc + dx, 0.0f, kTrussZ + dz}, {xc + dx, kTrussY + h, kTrussZ + dz},
                    0.25f);
            }
        }
        truss.Box({xc - 3.0f, 0.0f, kTrussZ - 3.0f}, {xc + 3.0f, 0.6f, kTrussZ + 3.0f});
        b.keepOut.push_back(
            {{xc - 3.0f, 0.0f, kTrussZ - 3.0f}, {xc + 3.0f, kTrussY + h, kTrussZ + 3.0f}});
    }
    b.keepOut.push_back(
        {{kTrussX0, kTrussY - 8.0f, kTrussZ - h}, {kTrussX1, kTrussY + h, kTrussZ + h}});
    statics.push_back(MeshNode(truss.Take()));
}

// Lamps hang from the truss; their lenses pulse on the beat, alternating in two groups.
void AddLamps(const Materials& m, std::vector<NodeData>& animated) {
    int index = 0;
    for (float x = kTrussX0 + 8.0f; x <= kTrussX1 - 6.0f; x += 13.0f, ++index) {
        NodeData lamp = DummyNode();
        lamp.positionKeys = At({x, kTrussY - 1.5f, kTrussZ + 1.0f});
        MeshBuilder can(m.truss);
        can.Cylinder({0.0f, -5.5f, 0.0f}, 1.4f, 4.0f, 8, false);
        can.Box({-0.2f, -1.5f, -0.2f}, {0.2f, 0.0f, 0.2f});
        lamp.children.push_back(MeshNode(can.Take()));

        MeshBuilder lens(index % 2 == 0 ? m.lamp : m.lampWarm);
        // A flat lens facing down, centred on the node so scaling keeps it in place.
        lens.Cylinder({0.0f, -0.15f, 0.0f}, 1.3f, 0.3f, 8);
        NodeData lensNode = MeshNode(lens.Take());
        std::vector<VectorKey> pos = At({0.0f, -5.6f, 0.0f});
        lensNode.positionKeys = pos;
        std::vector<float> pulse;
        const bool odd = index % 2 == 1;
        for (std::uint32_t t = 0; t <= kLengthMs + kBeatMs; t += kBeatMs / 2) {
            const bool on = ((t / (kBeatMs / 2)) % 2 == 0) != odd;
            pulse.push_back(on ? 1.25f : 0.35f);
        }
        lensNode.scaleKeys = EvenUniformScaleKeys(0, kBeatMs / 2, pulse);
        lamp.children.push_back(std::move(lensNode));
        animated.push_back(std::move(lamp));
    }
    // A row of bulbs along the stage front, chasing from left to right.
    MeshBuilder bulbBase(m.black);
    std::vector<NodeData> bulbs;
    const int count = 12;
    for (int i = 0; i < count; ++i) {
        const float x =
            L::kStageLeft + 4.0f + i * (L::kStageRight - L::kStageLeft - 8.0f) / (count - 1);
        MeshBuilder bulb(i % 2 == 0 ? m.lampWarm : m.lamp);
        bulb.Sphere({0, 0, 0}, {0.8f, 0.8f, 0.8f}, 6, 4);
        NodeData node = MeshNode(bulb.Take());
        node.positionKeys = At({x, L::kStageTop - 1.5f, L::kStageFront + 0.9f});
        std::vector<float> pulse;
        for (std::uint32_t k = 0; k * kBeatMs <= kLengthMs + kBeatMs; ++k) {
            pulse.push_back((k % count) == static_cast<std::uint32_t>(i) ? 1.8f : 0.9f);
        }
        node.scaleKeys = EvenUniformScaleKeys(0, kBeatMs, pulse);
        bulbs.push_back(std::move(node));
    }
    NodeData group = DummyNode(std::move(bulbs));
    animated.push_back(std::move(group));
}

void AddMirrorBall(BuiltScene& b, const Materials& m, std::vector<NodeData>& statics,
                   std::vector<NodeData>& animated) {
    const Vec3 centre{-2.5f, 48.0f, -22.0f};
    MeshBuilder rod(m.truss);
    rod.Cylinder({centre.x, centre.y + 3.0f, centre.z}, 0.15f, L::kCeiling - centre.y - 3.0f, 4,
                 false);
    statics.push_back(MeshNode(rod.Take()));

    MeshBuilder ball(m.mirror);
    ball.Sphere({0, 0, 0}, {3.2f, 3.2f, 3.2f}, 14, 8);
    NodeData node = MeshNode(ball.Take());
    node.positionKeys = At(centre);
    // One turn every 8 s, keyed every 45°.
    const float turns = kLengthMs / 8000.0f;
    node.rotationKeys = SpinKeys({0, 1, 0}, 0.0f, turns * 2.0f * kPi, 0, kLengthMs, kPi / 4.0f);
    animated.push_back(std::move(node));
    b.keepOut.push_back({{centre.x - 3.5f, centre.y - 3.5f, centre.z - 3.5f},
                         {centre.x + 3.5f, L::kCeiling, centre.z + 3.5f}});
}

// Rows of tables: computers facing the seats on the +z side, people looking towards the stage.
void AddTables(BuiltScene& b, const Materials& m, const std::vector<Vec3>& eyes,
               std::vector<NodeData>& statics) {
    MeshBuilder wood(m.tableWood), plastic(m.plastic), blue(m.screenBlue), green(m.screenGreen),
        keys(m.keyboard), chairs(m.chair), people(m.people);
    Dice dice(2026u);
    struct Segment {
        float x0, x1;
    };
    const Segment segments[2] = {{-88.0f, L::kAisleLeft - 2.0f}, {L::kAisleRight + 2.0f, 84.0f}};
    const float top = L::kTableHeight, d = L::kTableHalfDepth;
    for (float zc : L::kTableRowZ) {
        for (const Segment& s : segments) {
            wood.Box({s.x0, top - 0.5f, zc - d}, {s.x1, top, zc + d}, UvMode::kWorld, 12.0f);
            for (float x : {s.x0 + 1.0f, s.x1 - 1.8f}) {
                for (float z : {zc - d + 0.5f, zc + d - 1.3f}) {
                    wood.Box({x, 0.0f, z}, {x + 0.8f, top - 0.5f, z + 0.8f}, UvMode::kWorld, 12.0f);
                }
            }
            const int seats = static_cast<int>((s.x1 - s.x0) / 9.0f);
            const float pitch = (s.x1 - s.x0) / seats;
            for (int i = 0; i < seats; ++i) {
                const float xc = s.x0 + pitch * (i + 0.5f);
                // Monitor on a foot, its screen towards the seat.
                plastic.Box({xc - 2.6f, top + 1.0f, zc - 2.8f}, {xc + 2.6f, top + 5.4f, zc + 0.2f});
                plastic.Box({xc - 0.6f, top, zc - 2.0f}, {xc + 0.6f, top + 1.0f, zc - 0.6f});
                MeshBuilder& screen = (dice.Unit() < 0.5f) ? blue : green;
                // Screens stand clear of the case front: the depth buffer has 16 bits.
                screen.Quad({xc - 2.2f, top + 1.4f, zc + 0.5f}, {xc + 2.2f, top + 1.4f, zc + 0.5f},
                            {xc + 2.2f, top + 5.0f, zc + 0.5f}, {xc - 2.2f, top + 5.0f, zc + 0.5f},
                            {0, 0}, {1, 0}, {1, 1}, {0, 1});
                // Tower beside it and the keyboard in front.
                plastic.Box({xc + 3.2f, top, zc - 3.0f}, {xc + 4.6f, top + 4.6f, zc + 1.0f});
                keys.Box({xc - 2.2f, top, zc + 1.0f}, {xc + 2.2f, top + 0.3f, zc + 2.6f},
                         UvMode::kPerFace, 1.0f, BoxFacing::kOutward, kFacePlusY | kFacePlusZ);
                // Chair: seat, back and two side frames.
                const float cz = zc + d + 2.5f;
                chairs.Box({xc - 2.0f, 4.0f, cz - 2.0f}, {xc + 2.0f, 4.8f, cz + 2.0f});
                chairs.Box({xc - 2.0f, 4.8f, cz + 1.6f}, {xc + 2.0f, 10.0f, cz + 2.2f});
                for (float sx : {-2.0f, 1.6f}) {
                    chairs.Box({xc + sx, 0.0f, cz - 1.8f}, {xc + sx + 0.4f, 4.0f, cz + 1.8f});
                }
                if (dice.Unit() < 0.72f) {
                    FigureLook look;
                    look.shirt = dice.Below(kShirtSwatches);
                    look.trousers = 10 + dice.Below(3);
                    look.skin = 13 + dice.Below(2);
                    look.far = NearestEyeDistance(
                                   {{xc - 3.0f, 0.0f, cz - 5.0f}, {xc + 3.0f, 15.5f, cz + 1.5f}},
                                   eyes) > kFarFigureDistance;
                    AddSeatedFigure(people, Xform::At({xc, 0.0f, cz - 0.4f}), look);
                }
            }
            b.keepOut.push_back({{s.x0, 0.0f, zc - d}, {s.x1, 16.0f, zc + d + 5.0f}});
        }
    }
    statics.push_back(MeshNode(wood.Take()));
    statics.push_back(MeshNode(plastic.Take()));
    statics.push_back(MeshNode(blue.Take()));
    statics.push_back(MeshNode(green.Take()));
    statics.push_back(MeshNode(keys.Take()));
    statics.push_back(MeshNode(chairs.Take()));
    statics.push_back(MeshNode(people.Take()));
}

// The crowd in front of the stage, on both sides of the clear floor, and a few who move:
// cheering fans whose arms wave, and two people walking between the table rows.
void AddCrowd(BuiltScene& b, const Materials& m, const std::vector<Vec3>& eyes,
              std::vector<NodeData>& statics, std::vector<NodeData>& animated) {
    MeshBuilder crowd(m.people);
    Dice dice(52u);
    struct Zone {
        float x0, x1, z0, z1;
    };
    const Vec3 arena = L::ArenaCentre();
    const Zone zones[2] = {{-86.0f, arena.x - L::kArenaHalfWidth - 10.0f, -52.0f, -18.0f},
                           {arena.x + L::kArenaHalfWidth + 10.0f, 82.0f, -52.0f, -18.0f}};
    for (const Zone& zone : zones) {
        for (float z = zone.z0 + 2.0f; z < zone.z1; z += 8.0f) {
            for (float x = zone.x0 + 2.0f; x < zone.x1 - 2.0f; x += 9.0f) {
                FigureLook look;
                look.shirt = dice.Below(kShirtSwatches);
                look.trousers = 10 + dice.Below(3);
                look.skin = 13 + dice.Below(2);
                look.height = dice.Range(0.92f, 1.08f);
                const Vec3 at{x + dice.Range(-2.0f, 2.0f), 0.0f, z + dice.Range(-2.0f, 2.0f)};
                look.far =
                    NearestEyeDistance({at - Vec3{3.0f, 0.0f, 3.0f}, at + Vec3{3.0f, 19.0f, 3.0f}},
                                       eyes) > kFarFigureDistance;
                // Everyone looks roughly at the stage.
                const float turn = std::atan2(-(at.x - arena.x), -(at.z - L::kScreenZ)) * 0.6f;
                AddStandingFigure(crowd, Xform::TurnY(at, turn + dice.Range(-0.3f, 0.3f)), look,
                                  dice.Unit() < 0.25f ? Arms::kUp : Arms::kDown);
            }
        }
        b.keepOut.push_back({{zone.x0, 0.0f, zone.z0}, {zone.x1, 20.0f, zone.z1}});
    }
    statics.push_back(MeshNode(crowd.Take()));

    // Fans at the front corners of the clear floor, waving both arms in time; far enough out
    // that their hands stay clear of the big screen's corners seen from the side cameras.
    const float fanX = L::kArenaHalfWidth + 5.0f;
    const Vec3 fans[3] = {
        {arena.x - fanX, 0, -50.0f}, {arena.x + fanX, 0, -50.0f}, {arena.x - fanX, 0, -26.0f}};
    for (int f = 0; f < 3; ++f) {
        FigureLook look;
        look.shirt = (f * 3 + 1) % kShirtSwatches;
        MeshBuilder body(m.people);
        AddStandingFigure(body, Xform(), look, Arms::kNone);
        NodeData fan = MeshNode(body.Take());
        // The fan bounces on every beat.
        std::vector<Vec3> hop;
        for (std::uint32_t k = 0; k * kBeatMs <= kLengthMs + kBeatMs; ++k) {
            hop.push_back(fans[f] + Vec3{0.0f, (k % 2 == 0) ? 0.0f : 1.2f, 0.0f});
        }
        fan.positionKeys = EvenKeys(0, kBeatMs, hop);
        for (float side : {-1.0f, 1.0f}) {
            MeshBuilder arm(m.people);
            AddArm(arm, Xform(), look);
            NodeData armNode = MeshNode(arm.Take());
            armNode.positionKeys = At({side * 2.55f, 13.6f, 0.0f});
            std::vector<float> angles;
            for (std::uint32_t k = 0; k * kBeatMs <= kLengthMs + kBeatMs; ++k) {
                // Raised high (about 160°) and half down, sideways about z.
                angles.push_back(side * ((k % 2 == 0) ? 2.8f : 2.0f));
            }
            armNode.rotationKeys = SwingKeys({0, 0, 1}, angles, 0, kBeatMs);
            fan.children.push_back(std::move(armNode));
        }
        animated.push_back(std::move(fan));
        b.keepOut.push_back({{fans[f].x - 4.0f, 0.0f, fans[f].z - 3.0f},
                             {fans[f].x + 4.0f, 22.0f, fans[f].z + 3.0f}});
    }

    // Two people walking up and down between the first two table rows.
    const float walkZ[2] = {L::kTableRowZ[0] + 14.0f, L::kTableRowZ[2] + 14.0f};
    const float walkX[2][2] = {{-80.0f, L::kAisleLeft - 6.0f}, {L::kAisleRight + 6.0f, 78.0f}};
    for (int w = 0; w < 2; ++w) {
        FigureLook look;
        look.shirt = 6 + w;
        MeshBuilder body(m.people);
        AddStandingFigure(body, Xform(), look);
        NodeData walker = MeshNode(body.Take());
        // 13 s per leg of the walk, a key every second, with a step bob.
        std::vector<Vec3> path;
        std::vector<TimedOrientation> facing;
        const float xa = walkX[w][w], xb = walkX[w][1 - w];
        for (std::uint32_t s = 0; s <= kLengthMs / 1000 + 1; ++s) {
            const float phase = (s % 26) / 13.0f;  // 0..2
            const float f = phase <= 1.0f ? phase : 2.0f - phase;
            const float x = xa + (xb - xa) * f;
            path.push_back({x, (s % 2 == 0) ? 0.0f : 0.4f, walkZ[w]});
            const bool towardsB = (s % 26) < 13;
            const float dir = ((xb > xa) == towardsB) ? -kPi / 2.0f : kPi / 2.0f;
            facing.push_back({s * 1000u, AxisAngle({0, 1, 0}, dir)});
        }
        walker.positionKeys = EvenKeys(0, 1000, path);
        walker.rotationKeys = RelativeRotationKeys(facing);
        animated.push_back(std::move(walker));
        const float lo = std::min(xa, xb) - 4.0f, hi = std::max(xa, xb) + 4.0f;
        b.keepOut.push_back({{lo, 0.0f, walkZ[w] - 4.0f}, {hi, 19.0f, walkZ[w] + 4.0f}});
    }
}

// Still meshes that are open lose the faces every camera sees from behind (faces on the floor,
// against the walls and the roof, backs turned to every route); closed ones keep them for the
// show's face culling, which also drops the faces turned away from the current camera.
void DropUnseenFaces(std::vector<NodeData>& nodes, const std::vector<Vec3>& eyes) {
    for (NodeData& node : nodes) {
        if (node.type == NodeType::kMesh && !IsClosed(node.mesh)) {
            DropFacesSeenOnlyFromBehind(node.mesh, eyes, 0.5f);
        }
    }
}

}  // namespace

BuiltScene BuildPartyPlace() {
    BuiltScene b;
    b.fileName = SceneFileNames[kScene];
    const Materials m = MakeMaterials(b);
    const std::vector<Vec3> eyes = CameraEyes(10);
    std::vector<NodeData> statics, animated, room;
    AddRoom(b, m, room);
    AddStageAndScreen(b, m, eyes, statics);
    const std::size_t stageMeshes = statics.size();
    AddSpeakers(b, m, statics);
    AddTruss(b, m, statics);
    AddTables(b, m, eyes, statics);
    AddCrowd(b, m, eyes, statics, animated);
    AddMirrorBall(b, m, statics, animated);
    AddLamps(m, animated);
    // The stage, the screen's frame and the curtain stand behind the audience and the tables
    // from most of the routes' eyes: last of the still meshes, so the depth test rejects what
    // the people and the furniture hide of them before it is shaded.
    std::rotate(statics.begin(), statics.begin() + static_cast<std::ptrdiff_t>(stageMeshes),
                statics.end());
    DropUnseenFaces(statics, eyes);
    DropUnseenFaces(room, eyes);
    // Near things first and the room's big faces last: the depth test then skips most of the
    // walls' pixels, which matters for a software renderer.
    b.scene.roots.push_back(DummyNode(std::move(statics)));
    b.scene.roots.push_back(DummyNode(std::move(animated)));
    b.scene.roots.push_back(DummyNode(std::move(room)));
    return b;
}

}  // namespace forge::scenery
