// Routine 3's scene (as long as the routine): a ring of chairs comes alive on the clear floor. They
// hop on the beat, their backs rock like dancers' shoulders, the ring turns, and in the last part
// each chair spins on its own.
#include <cmath>
#include <cstdint>
#include <vector>

#include "scenes/hall_layout.h"
#include "scenes/mesh_builder.h"
#include "scenes/rotation_keys.h"
#include "scenes/scene_kit.h"

namespace forge::scenery {
namespace {

constexpr SceneIndex kScene = kChairsScene;
constexpr std::uint32_t kLengthMs = SceneLength(kScene);
constexpr std::uint32_t kStepMs = kBeatMs / 2;
constexpr int kChairs = 7;
constexpr float kRingRadius = 14.5f;

}  // namespace

BuiltScene BuildChairsScene() {
    BuiltScene b;
    b.fileName = SceneFileNames[kScene];
    const std::uint16_t wood = AddMaterial(
        b, "kr_wood.jpg", WoodTexture(256, {0.7f, 0.45f, 0.25f}, {0.45f, 0.25f, 0.12f}, 41u));
    const std::uint16_t cushion =
        AddMaterial(b, "kr_cushion.jpg", FabricTexture(128, {0.75f, 0.15f, 0.2f}, 42u), 2.0f, 2.0f);
    const Vec3 arena = layout::ArenaCentre();
    const std::uint32_t keyCount = kLengthMs / kStepMs + 2;

    std::vector<NodeData> chairs;
    for (int i = 0; i < kChairs; ++i) {
        // Chairs twice the usual size so they read from across the hall; seat at 9.
        MeshBuilder frame(wood), seat(cushion);
        const float hw = 4.0f;
        for (float x : {-hw, hw - 0.9f}) {
            for (float z : {-hw, hw - 0.9f}) {
                frame.Box({x, 0.0f, z}, {x + 0.9f, 8.0f, z + 0.9f}, UvMode::kWorld, 6.0f,
                          BoxFacing::kOutward, kAllFaces & ~(kFacePlusY | kFaceMinusY));
            }
        }
        frame.Box({-hw, 8.0f, -hw}, {hw, 8.8f, hw}, UvMode::kWorld, 6.0f);
        seat.Box({-hw + 0.4f, 8.8f, -hw + 0.4f}, {hw - 0.4f, 9.6f, hw - 0.4f}, UvMode::kPerFace,
                 1.0f, BoxFacing::kOutward, kAllFaces & ~kFaceMinusY);

        // The back, hinged at the rear edge of the seat, rocks as its own node.
        MeshBuilder back(wood);
        back.Box({-hw, 0.0f, -0.45f}, {-hw + 0.9f, 10.0f, 0.45f}, UvMode::kWorld, 6.0f);
        back.Box({hw - 0.9f, 0.0f, -0.45f}, {hw, 10.0f, 0.45f}, UvMode::kWorld, 6.0f);
        back.Box({-hw + 0.9f, 6.0f, -0.35f}, {hw - 0.9f, 9.5f, 0.35f}, UvMode::kWorld, 6.0f);
        back.Box({-hw + 0.9f, 2.5f, -0.3f}, {hw - 0.9f, 3.5f, 0.3f}, UvMode::kWorld, 6.0f);
        NodeData backNode = MeshNode(back.Take());
        backNode.positionKeys = At({0.0f, 8.8f, hw - 0.45f});
        std::vector<float> rock;
        for (std::uint32_t k = 0; k < keyCount; ++k) {
            const float beatPhase = (k % 2 == 0) ? 1.0f : -1.0f;
            rock.push_back(0.25f * beatPhase * ((i % 2 == 0) ? 1.0f : -1.0f));
        }
        backNode.rotationKeys = SwingKeys({1, 0, 0}, rock, 0, kStepMs);

        NodeData chair = DummyNode();
        chair.children.push_back(MeshNode(frame.Take()));
        chair.children.push_back(MeshNode(seat.Take()));
        chair.children.push_back(std::move(backNode));

        // Place on the ring, seat facing the centre; hop on the beat, alternate chairs
        // off the beat; spin on their own in the last 8 s.
        const float around = 2.0f * kPi * i / kChairs;
        const Vec3 spot{std::sin(around) * kRingRadius, 0.0f, std::cos(around) * kRingRadius};
        std::vector<Vec3> hops;
        std::vector<TimedOrientation> turn;
        for (std::uint32_t k = 0; k < keyCount; ++k) {
            const std::uint32_t t = k * kStepMs;
            const bool up = ((k + static_cast<std::uint32_t>(i)) % 2) == 1;
            const float height = t < 8000 ? 2.0f : (t < 16000 ? 3.0f : 4.5f);
            hops.push_back(spot + Vec3{0.0f, up ? height : 0.0f, 0.0f});
            float own = around + kPi;  // the seat faces out of the ring
            float lean = 0.0f;
            if (t >= 16000) own += (t - 16000) / 1000.0f * (kPi / 2.0f);  // a quarter turn a second
            if (t >= 8000 && t < 16000) lean = (up ? 0.18f : -0.18f);
            turn.push_back({t, AxisAngle({0, 1, 0}, own) * AxisAngle({0, 0, 1}, lean)});
        }
        chair.positionKeys = EvenKeys(0, kStepMs, hops);
        chair.rotationKeys = RelativeRotationKeys(turn);
        chairs.push_back(std::move(chair));
    }

    // The ring stands still for 8 s, then turns half a circle every 8 s.
    NodeData ring = DummyNode(std::move(chairs));
    ring.positionKeys = At(arena);
    std::vector<TimedOrientation> ringTurn;
    for (std::uint32_t t = 0; t <= kLengthMs + 1000; t += 1000) {
        const float angle = t <= 8000 ? 0.0f : (t - 8000) / 8000.0f * kPi;
        ringTurn.push_back({t, AxisAngle({0, 1, 0}, angle)});
    }
    ring.rotationKeys = RelativeRotationKeys(ringTurn);
    b.scene.roots.push_back(std::move(ring));
    b.keepOut.push_back({{arena.x - kRingRadius - 8.0f, 0.0f, arena.z - kRingRadius - 8.0f},
                         {arena.x + kRingRadius + 8.0f, 25.0f, arena.z + kRingRadius + 8.0f}});
    return b;
}

}  // namespace forge::scenery
