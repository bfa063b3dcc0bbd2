// Routine 8's scene (as long as the routine): the crowd's favourite, a giant toilet on the clear
// floor. Its lid snaps open and shut to the beat like a singing mouth, the seat flaps after it, the
// flush lever pumps, the bowl hops and turns to the audience, and a paper roll circles it,
// spinning.
#include <cmath>
#include <cstdint>
#include <vector>

#include "scenes/hall_layout.h"
#include "scenes/mesh_builder.h"
#include "scenes/rotation_keys.h"
#include "scenes/scene_kit.h"

namespace forge::scenery {
namespace {

constexpr SceneIndex kScene = kToiletScene;
constexpr std::uint32_t kLengthMs = SceneLength(kScene);
constexpr std::uint32_t kStepMs = kBeatMs / 2;

}  // namespace

BuiltScene BuildToiletScene() {
    BuiltScene b;
    b.fileName = SceneFileNames[kScene];
    const std::uint16_t ceramic =
        AddMaterial(b, "kb_ceramic.jpg", PlasticTexture(256, {0.95f, 0.96f, 0.98f}, 71u));
    const std::uint16_t chrome =
        AddMaterial(b, "kb_chrome.jpg", MetalTexture(128, {0.85f, 0.88f, 0.92f}, 72u));
    const std::uint16_t seatTex = AddMaterial(
        b, "kb_seat.jpg", WoodTexture(128, {0.6f, 0.4f, 0.25f}, {0.4f, 0.25f, 0.12f}, 73u));
    const std::uint16_t water =
        AddMaterial(b, "kb_water.jpg", ScreenGlowTexture(64, {0.3f, 0.6f, 0.95f}, 74u));
    const std::uint16_t paper = AddMaterial(
        b, "kb_paper.jpg", StripesTexture(64, 4, {1.0f, 1.0f, 1.0f}, {0.9f, 0.9f, 0.88f}, true),
        4.0f, 1.0f);
    const Vec3 arena = layout::ArenaCentre();
    const std::uint32_t steps = kLengthMs / kStepMs + 2;

    // Bowl (front towards +z) and tank, three times life size.
    MeshBuilder pot(ceramic);
    pot.Frustum({0.0f, 0.0f, 1.0f}, 4.5f, 7.0f, 12.0f, 16, false);
    pot.Box({-7.5f, 10.0f, -8.5f}, {7.5f, 26.0f, -3.0f});
    pot.Box({-8.0f, 26.0f, -9.0f}, {8.0f, 27.2f, -2.5f});
    MeshBuilder pool(water);
    pool.Cylinder({0.0f, 10.5f, 1.0f}, 5.8f, 1.0f, 16);
    MeshBuilder lever(chrome);
    lever.Box({0.0f, -0.4f, -0.4f}, {4.0f, 0.4f, 0.4f});

    NodeData toilet = DummyNode();
    toilet.children.push_back(MeshNode(pot.Take()));
    toilet.children.push_back(MeshNode(pool.Take()));

    // Seat and lid hinge at the back edge of the bowl; positive x turns lift their front.
    MeshBuilder seat(seatTex);
    seat.Frustum({0.0f, 0.0f, 7.5f}, 7.2f, 7.2f, 0.8f, 16);
    MeshBuilder lid(seatTex);
    lid.Frustum({0.0f, 1.0f, 7.5f}, 7.4f, 7.0f, 0.9f, 16);  // clear of the seat when shut
    NodeData seatNode = MeshNode(seat.Take());
    NodeData lidNode = MeshNode(lid.Take());
    seatNode.positionKeys = At({0.0f, 12.0f, -6.5f});
    lidNode.positionKeys = At({0.0f, 12.0f, -6.5f});
    NodeData leverNode = MeshNode(lever.Take());
    leverNode.positionKeys = At({7.5f, 23.0f, -4.0f});

    std::vector<float> lidAngles, seatAngles, leverAngles;
    std::vector<Vec3> hop;
    std::vector<TimedOrientation> turn;
    for (std::uint32_t s = 0; s < steps; ++s) {
        const std::uint32_t t = s * kStepMs;
        const bool open = s % 2 == 0;
        const bool loud = t >= 8000;  // sings wider from the second part on
        // Upright lid is −π/2 turned about x (front up); keep it short of leaning on the tank.
        lidAngles.push_back(open ? -(loud ? 1.45f : 0.9f) : -0.05f);
        seatAngles.push_back(t >= 16000 && (s % 4 == 1) ? -0.8f : 0.0f);
        leverAngles.push_back((s % 8 == 0) ? -0.6f : 0.0f);
        const float jump = (t >= 4000 && s % 4 == 2) ? 2.5f : 0.0f;
        hop.push_back(arena + Vec3{0.0f, jump, 0.0f});
        const float wiggle = 0.3f * std::sin(t / 3000.0f * 2.0f * kPi);
        turn.push_back({t, AxisAngle({0, 1, 0}, wiggle)});
    }
    lidNode.rotationKeys = SwingKeys({1, 0, 0}, lidAngles, 0, kStepMs);
    seatNode.rotationKeys = SwingKeys({1, 0, 0}, seatAngles, 0, kStepMs);
    leverNode.rotationKeys = SwingKeys({0, 0, 1}, leverAngles, 0, kStepMs);
    toilet.children.push_back(std::move(seatNode));
    toilet.children.push_back(std::move(lidNode));
    toilet.children.push_back(std::move(leverNode));
    toilet.positionKeys = EvenKeys(0, kStepMs, hop);
    toilet.rotationKeys = RelativeRotationKeys(turn);
    b.scene.roots.push_back(std::move(toilet));

    // The paper roll orbits on an arm (a dummy turning about y), spinning about its own axis.
    MeshBuilder roll(paper);
    roll.Cylinder({0.0f, -3.0f, 0.0f}, 2.4f, 6.0f, 12);
    NodeData rollNode = MeshNode(roll.Take());
    rollNode.positionKeys = At({17.0f, 14.0f, 0.0f});
    std::vector<TimedOrientation> spin;
    for (std::uint32_t t = 0; t <= kLengthMs + 1000; t += 250) {
        spin.push_back({t, AxisAngle({1, 0, 0}, t / 1000.0f * 2.0f * kPi) *
                               AxisAngle({0, 0, 1}, kPi / 2.0f)});
    }
    rollNode.rotationKeys = RelativeRotationKeys(spin);
    NodeData orbit = DummyNode();
    orbit.children.push_back(std::move(rollNode));
    orbit.positionKeys = At(arena);
    orbit.rotationKeys =
        SpinKeys({0, 1, 0}, 0.0f, 2.0f * kPi * kLengthMs / 6000.0f, 0, kLengthMs, kPi / 4.0f);
    b.scene.roots.push_back(std::move(orbit));

    b.keepOut.push_back(
        {{arena.x - 21.0f, 0.0f, arena.z - 21.0f}, {arena.x + 21.0f, 32.0f, arena.z + 21.0f}});
    return b;
}

}  // namespace forge::scenery
