// Routine 6's scene (as long as the routine): a giant leg comes down through the ceiling and stomps
// on the clear floor to the beat (one stomp every two beats), with a dust ring bursting from the
// floor at each stomp; near the end it pulls back up.
#include <cmath>
#include <cstdint>
#include <vector>

#include "scenes/hall_layout.h"
#include "scenes/mesh_builder.h"
#include "scenes/rotation_keys.h"
#include "scenes/scene_kit.h"

namespace forge::scenery {
namespace {

constexpr SceneIndex kScene = kLegScene;
constexpr std::uint32_t kLengthMs = SceneLength(kScene);
constexpr std::uint32_t kStepMs = kBeatMs / 2;
constexpr float kThigh = 28.0f, kShin = 27.0f, kAnkleHeight = 4.5f;
// Hip height with the leg straight and the sole on the floor.
constexpr float kHipDown = kThigh + kShin + kAnkleHeight;

}  // namespace

BuiltScene BuildLegScene() {
    BuiltScene b;
    b.fileName = SceneFileNames[kScene];
    const std::uint16_t skin =
        AddMaterial(b, "ng_skin.jpg", SkinTexture(128, {0.92f, 0.72f, 0.6f}, 61u));
    const std::uint16_t sock = AddMaterial(
        b, "ng_sock.jpg",
        StripesTexture(128, 8, {0.95f, 0.95f, 0.95f}, {0.85f, 0.1f, 0.15f}, false), 1.0f, 2.0f);
    const std::uint16_t shoe =
        AddMaterial(b, "ng_shoe.jpg", MetalTexture(128, {0.3f, 0.18f, 0.1f}, 62u));
    const std::uint16_t dust =
        AddMaterial(b, "ng_dust.jpg", ConcreteTexture(64, {0.85f, 0.8f, 0.7f}, 63u));
    const Vec3 arena = layout::ArenaCentre();
    const std::uint32_t steps = kLengthMs / kStepMs + 2;

    // Hip (a dummy) → thigh mesh and knee node → shin mesh and ankle node → foot.
    MeshBuilder thigh(skin);
    thigh.Frustum({0.0f, -kThigh, 0.0f}, 4.2f, 5.5f, kThigh, 12, false);
    thigh.Sphere({0.0f, -kThigh, 0.0f}, {4.3f, 4.3f, 4.3f}, 12, 6);
    MeshBuilder shin(sock);
    shin.Frustum({0.0f, -kShin, 0.0f}, 3.0f, 4.1f, kShin, 12, false);
    MeshBuilder foot(shoe);
    foot.Sphere({0.0f, -1.5f, 0.0f}, {3.6f, 3.0f, 3.6f}, 10, 5);
    // The toes point at the audience (+z).
    foot.Box({-3.8f, -kAnkleHeight, -3.5f}, {3.8f, -1.5f, 13.0f}, UvMode::kWorld, 6.0f);
    foot.Sphere({0.0f, -2.6f, 13.0f}, {3.8f, 2.0f, 3.0f}, 10, 5);

    NodeData ankle = MeshNode(foot.Take());
    ankle.positionKeys = At({0.0f, -kShin, 0.0f});
    NodeData knee = MeshNode(shin.Take());
    knee.positionKeys = At({0.0f, -kThigh, 0.0f});
    NodeData hip = MeshNode(thigh.Take());

    // Positive angles about x swing the lower end of a hanging part towards −z: negative at the
    // hip lifts the thigh forwards, positive at the knee bends the shin back.
    std::vector<Vec3> hipPath;
    std::vector<float> hipSwing, kneeBend, ankleFlex;
    for (std::uint32_t s = 0; s < steps; ++s) {
        const std::uint32_t t = s * kStepMs;
        // 0 at a stomp (every second beat), 1 at the top of the lift.
        const std::uint32_t phase = s % 4;
        const float lift = phase == 0 ? 0.0f : (phase == 2 ? 1.0f : 0.55f);
        float hipY = kHipDown + 12.0f * lift;
        float reach = 1.0f;
        if (t < 2000) reach = t / 2000.0f;                                            // coming down
        if (t > kLengthMs - 1800) reach = std::max(0.0f, (kLengthMs - t) / 1800.0f);  // going up
        hipY += (1.0f - reach) * 70.0f;
        hipPath.push_back({arena.x, hipY, arena.z - 2.0f});
        hipSwing.push_back(-0.35f * lift);
        kneeBend.push_back(0.7f * lift);
        ankleFlex.push_back(-0.35f * lift + 0.05f);
    }
    ankle.rotationKeys = SwingKeys({1, 0, 0}, ankleFlex, 0, kStepMs);
    knee.rotationKeys = SwingKeys({1, 0, 0}, kneeBend, 0, kStepMs);
    knee.children.push_back(std::move(ankle));
    hip.positionKeys = EvenKeys(0, kStepMs, hipPath);
    hip.rotationKeys = SwingKeys({1, 0, 0}, hipSwing, 0, kStepMs);
    hip.children.push_back(std::move(knee));
    b.scene.roots.push_back(std::move(hip));

    // Dust ring on the floor: flat, bursting wide at each stomp and shrinking away.
    MeshBuilder ring(dust);
    ring.Frustum({0.0f, 0.0f, 0.0f}, 6.0f, 4.0f, 0.8f, 16);
    NodeData dustNode = MeshNode(ring.Take());
    dustNode.positionKeys = At({arena.x, 0.05f, arena.z + 3.0f});
    std::vector<Vec3> burst;
    for (std::uint32_t s = 0; s < steps; ++s) {
        const std::uint32_t t = s * kStepMs;
        const bool active = t >= 2000 && t <= kLengthMs - 1800;
        const std::uint32_t phase = s % 4;
        const float r = !active ? 0.05f : (phase == 0 ? 0.4f : (phase == 1 ? 2.2f : 0.05f));
        burst.push_back({r, phase == 1 && active ? 1.6f : 0.3f, r});
    }
    dustNode.scaleKeys = EvenKeys(0, kStepMs, burst);
    b.scene.roots.push_back(std::move(dustNode));

    b.keepOut.push_back({{arena.x - 16.0f, 0.0f, arena.z - 22.0f},
                         {arena.x + 16.0f, layout::kCeiling, arena.z + 20.0f}});
    return b;
}

}  // namespace forge::scenery
