// Routine 1's scene (as long as the routine): boards with the crew's names fly in one after
// another, spinning into place above the clear floor in front of the stage, hang there, and fly off
// again.
#include <cstdint>
#include <string>
#include <vector>

#include "scenes/hall_layout.h"
#include "scenes/mesh_builder.h"
#include "scenes/rotation_keys.h"
#include "scenes/scene_kit.h"

namespace forge::scenery {
namespace {

constexpr SceneIndex kScene = kCreditsScene;
constexpr std::uint32_t kLengthMs = SceneLength(kScene);
constexpr std::uint32_t kStepMs = 500;

struct Credit {
    const char* name;
    const char* role;
    Rgb top, bottom, ink;
};

const Credit kCredits[] = {
    {"PARTYPLACE", "a real-time show", {0.1f, 0.1f, 0.3f}, {0.3f, 0.05f, 0.4f}, {1, 0.9f, 0.4f}},
    {"NELTHAR", "code", {0.05f, 0.25f, 0.35f}, {0.02f, 0.1f, 0.2f}, {0.6f, 1, 1}},
    {"BRUMWICK", "3d graphics", {0.35f, 0.1f, 0.05f}, {0.15f, 0.03f, 0.02f}, {1, 0.8f, 0.5f}},
    {"QUORREL", "music", {0.1f, 0.3f, 0.1f}, {0.03f, 0.12f, 0.03f}, {0.8f, 1, 0.6f}},
    {"TESSMOR", "2d graphics", {0.3f, 0.3f, 0.05f}, {0.12f, 0.12f, 0.02f}, {1, 1, 0.8f}},
    {"THANK YOU", "for watching", {0.25f, 0.05f, 0.25f}, {0.1f, 0.02f, 0.1f}, {1, 0.7f, 1}},
};
constexpr int kCreditCount = sizeof(kCredits) / sizeof(kCredits[0]);

// Each board's time line in ms: arrival, rest and departure.
constexpr std::uint32_t kFirstArrivalMs = 1000, kBoardSpacingMs = 8500, kFlyMs = 2000,
                        kRestMs = 4500;

}  // namespace

BuiltScene BuildCreditsScene() {
    BuiltScene b;
    b.fileName = SceneFileNames[kScene];
    const std::uint16_t edge =
        AddMaterial(b, "cr_edge.jpg", MetalTexture(128, {0.75f, 0.7f, 0.55f}, 31u));
    const Vec3 arena = layout::ArenaCentre();
    const Vec3 rest{arena.x, 19.0f, arena.z};
    const Vec3 parkIn{arena.x - 70.0f, 95.0f, arena.z - 10.0f};   // above the ceiling
    const Vec3 parkOut{arena.x + 70.0f, 95.0f, arena.z - 10.0f};  // above the ceiling

    std::vector<NodeData> boards;
    for (int i = 0; i < kCreditCount; ++i) {
        const Credit& c = kCredits[i];
        const std::uint16_t face =
            AddMaterial(b, "cr_board" + std::to_string(i) + ".jpg",
                        TextBoardTexture(512, 256, {c.name, c.role}, c.ink, c.top, c.bottom,
                                         "DejaVu Sans Bold"));
        // Board: a slab whose front carries the name, with a rim, centred on the node.
        MeshBuilder front(face);
        const float w = 15.0f, h = 7.5f, d = 0.8f;
        front.Quad({-w, -h, d}, {w, -h, d}, {w, h, d}, {-w, h, d}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
        MeshBuilder rim(edge);
        // The back slab stays well behind the name so depth never mixes the two.
        rim.Box({-w - 0.8f, -h - 0.8f, -d}, {w + 0.8f, h + 0.8f, d - 0.5f}, UvMode::kWorld, 6.0f);
        rim.Box({-w - 0.8f, -h - 0.8f, -d}, {-w, h + 0.8f, d + 0.5f}, UvMode::kWorld, 6.0f);
        rim.Box({w, -h - 0.8f, -d}, {w + 0.8f, h + 0.8f, d + 0.5f}, UvMode::kWorld, 6.0f);
        rim.Box({-w, h, -d}, {w, h + 0.8f, d + 0.5f}, UvMode::kWorld, 6.0f);
        rim.Box({-w, -h - 0.8f, -d}, {w, -h, d + 0.5f}, UvMode::kWorld, 6.0f);

        NodeData board = DummyNode();
        board.children.push_back(MeshNode(front.Take()));
        board.children.push_back(MeshNode(rim.Take()));

        const std::uint32_t arrive = kFirstArrivalMs + i * kBoardSpacingMs;
        const std::uint32_t settle = arrive + kFlyMs, leave = settle + kRestMs,
                            gone = leave + kFlyMs;
        std::vector<Vec3> path;
        std::vector<TimedOrientation> turn;
        std::vector<float> size;
        for (std::uint32_t t = 0; t <= kLengthMs; t += kStepMs) {
            Vec3 p = parkIn;
            float angle = -kPi, tilt = 0.0f, s = 0.3f;
            if (t >= arrive && t < settle) {
                const float f = static_cast<float>(t - arrive) / kFlyMs;
                p = Lerp(parkIn, rest, f);
                angle = -kPi * (1.0f - f);
                s = 0.3f + 0.7f * f;
            } else if (t >= settle && t < leave) {
                // Gentle float while the name is read.
                const float f = static_cast<float>(t - settle) / kRestMs;
                p = rest + Vec3{0.0f, 0.8f * std::sin(f * 2.0f * kPi), 0.0f};
                angle = 0.12f * std::sin(f * 2.0f * kPi);
                tilt = 0.05f * std::sin(f * 4.0f * kPi);
                s = 1.0f;
            } else if (t >= leave && t < gone) {
                const float f = static_cast<float>(t - leave) / kFlyMs;
                p = Lerp(rest, parkOut, f);
                angle = kPi * f;
                s = 1.0f - 0.7f * f;
            } else if (t >= gone) {
                p = parkOut;
                angle = kPi;
            }
            path.push_back(p);
            turn.push_back({t, AxisAngle({1, 0, 0}, tilt) * AxisAngle({0, 1, 0}, angle)});
            size.push_back(s);
        }
        board.positionKeys = EvenKeys(0, kStepMs, path);
        board.rotationKeys = RelativeRotationKeys(turn);
        board.scaleKeys = EvenUniformScaleKeys(0, kStepMs, size);
        boards.push_back(std::move(board));
    }
    b.scene.roots.push_back(DummyNode(std::move(boards)));
    // Boards rest here and sweep in from above the sides, through this slab of air.
    b.keepOut.push_back({{rest.x - 72.0f, rest.y - 10.0f, parkIn.z - 4.0f},
                         {rest.x + 72.0f, layout::kCeiling, rest.z + 4.0f}});
    return b;
}

}  // namespace forge::scenery
