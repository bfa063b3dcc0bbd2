// Routine 5's scene (as long as the routine): a giant toy organ on the clear floor. Its white keys
// go down and up as a tune plays (one note on every beat, chords now and then), the pipes on top
// swell with the notes they belong to, and the whole toy bounces a little.
#include <cmath>
#include <cstdint>
#include <vector>

#include "scenes/hall_layout.h"
#include "scenes/mesh_builder.h"
#include "scenes/rotation_keys.h"
#include "scenes/scene_kit.h"

namespace forge::scenery {
namespace {

constexpr SceneIndex kScene = kOrganScene;
constexpr std::uint32_t kLengthMs = SceneLength(kScene);
constexpr std::uint32_t kStepMs = kBeatMs / 2;
constexpr int kWhiteKeys = 14;
constexpr float kKeyWidth = 2.4f, kKeyLength = 9.0f;
constexpr float kPressRad = 0.14f;

// The tune as white-key indices, one per beat, looping; −1 is a rest.
const int kTune[] = {0, 2, 4, 7,  4, 2, 0, -1, 3, 5, 7,  9,  7,  5, 3, -1,
                     4, 6, 8, 11, 8, 6, 4, 2,  7, 9, 11, 13, 11, 9, 7, -1};
constexpr int kTuneLength = sizeof(kTune) / sizeof(kTune[0]);

// Which keys are down on beat `beat`: the tune's note, plus a fifth below on every fourth.
bool KeyDown(int key, std::uint32_t beat) {
    const int note = kTune[beat % kTuneLength];
    if (note < 0) return false;
    if (key == note) return true;
    return beat % 4 == 0 && note >= 4 && key == note - 4;
}

}  // namespace

BuiltScene BuildOrganScene() {
    BuiltScene b;
    b.fileName = SceneFileNames[kScene];
    const std::uint16_t body =
        AddMaterial(b, "or_body.jpg", PlasticTexture(256, {0.9f, 0.25f, 0.3f}, 51u));
    const std::uint16_t trim =
        AddMaterial(b, "or_trim.jpg", PlasticTexture(128, {0.95f, 0.8f, 0.2f}, 52u));
    const std::uint16_t keysTex = AddMaterial(b, "or_keys.jpg", OrganKeysTexture(128));
    const std::uint16_t ivory =
        AddMaterial(b, "or_ivory.jpg", PlasticTexture(64, {0.96f, 0.94f, 0.88f}, 53u));
    const std::uint16_t ebony =
        AddMaterial(b, "or_ebony.jpg", PlasticTexture(64, {0.1f, 0.1f, 0.12f}, 54u));
    const std::uint16_t pipeTex =
        AddMaterial(b, "or_pipe.jpg", MetalTexture(128, {0.85f, 0.8f, 0.55f}, 55u), 3.0f, 1.0f);
    const Vec3 arena = layout::ArenaCentre();
    const float width = kWhiteKeys * kKeyWidth;  // 33.6
    const float x0 = -width / 2.0f;
    const std::uint32_t steps = kLengthMs / kStepMs + 2;

    // Body: a box on four stubby legs; the key bed is a step in its front at y 9.
    MeshBuilder shell(body), deco(trim), blacks(ebony);
    shell.Box({x0 - 2.0f, 3.0f, -8.0f}, {-x0 + 2.0f, 9.0f, 5.0f}, UvMode::kWorld, 20.0f);
    shell.Box({x0 - 2.0f, 9.0f, -8.0f}, {-x0 + 2.0f, 16.0f, -4.0f}, UvMode::kWorld, 20.0f);
    shell.Box({x0 - 2.0f, 9.0f, -4.0f}, {x0, 11.0f, 5.0f}, UvMode::kWorld, 20.0f);
    shell.Box({-x0, 9.0f, -4.0f}, {-x0 + 2.0f, 11.0f, 5.0f}, UvMode::kWorld, 20.0f);
    for (float x : {x0 - 1.0f, -x0 - 1.0f}) {
        for (float z : {-7.0f, 2.5f}) {
            deco.Cylinder({x + 1.0f, 0.0f, z + 1.0f}, 1.0f, 3.0f, 8);
        }
    }
    deco.Box({x0 - 2.2f, 15.5f, -8.2f}, {-x0 + 2.2f, 16.5f, -3.8f}, UvMode::kWorld, 8.0f);
    // Black keys sit still between the moving white ones, on the back part of the bed.
    for (int k = 0; k < kWhiteKeys - 1; ++k) {
        const int inOctave = k % 7;
        if (inOctave == 2 || inOctave == 6) continue;
        const float x = x0 + (k + 1) * kKeyWidth;
        blacks.Box({x - 0.7f, 10.0f, -4.0f}, {x + 0.7f, 11.4f, 1.0f});
    }

    NodeData organ = DummyNode();
    organ.children.push_back(MeshNode(shell.Take()));
    organ.children.push_back(MeshNode(deco.Take()));
    organ.children.push_back(MeshNode(blacks.Take()));

    // A label board on the front of the top part.
    MeshBuilder label(keysTex);
    label.Quad({-8.0f, 11.5f, -3.6f}, {8.0f, 11.5f, -3.6f}, {8.0f, 15.0f, -3.6f},
               {-8.0f, 15.0f, -3.6f}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    organ.children.push_back(MeshNode(label.Take()));

    // White keys: each hinged at its back end, lying towards +z (the audience).
    for (int k = 0; k < kWhiteKeys; ++k) {
        MeshBuilder key(ivory);
        key.Box({-kKeyWidth / 2.0f + 0.1f, -1.0f, 0.0f},
                {kKeyWidth / 2.0f - 0.1f, 0.0f, kKeyLength});
        NodeData node = MeshNode(key.Take());
        node.positionKeys = At({x0 + (k + 0.5f) * kKeyWidth, 10.0f, -4.0f});
        std::vector<float> angles;
        for (std::uint32_t s = 0; s < steps; ++s) {
            // Down on the first half of the beat, up on the second.
            angles.push_back(s % 2 == 0 && KeyDown(k, s / 2) ? kPressRad : 0.0f);
        }
        node.rotationKeys = SwingKeys({1, 0, 0}, angles, 0, kStepMs);
        organ.children.push_back(std::move(node));
    }

    // Pipes: one per pair of keys, swelling when either key sounds.
    for (int p = 0; p < kWhiteKeys / 2; ++p) {
        MeshBuilder pipe(pipeTex);
        const float height = 6.0f + 1.6f * (kWhiteKeys / 2 - p);
        pipe.Cylinder({0.0f, 0.0f, 0.0f}, 1.3f, height, 10);
        pipe.Frustum({0.0f, height, 0.0f}, 1.3f, 0.6f, 1.5f, 10);
        NodeData node = MeshNode(pipe.Take());
        node.positionKeys = At({x0 + (2 * p + 1) * kKeyWidth, 16.5f, -6.0f});
        std::vector<Vec3> swell;
        for (std::uint32_t s = 0; s < steps; ++s) {
            const bool sounding =
                s % 2 == 0 && (KeyDown(2 * p, s / 2) || KeyDown(2 * p + 1, s / 2));
            swell.push_back(sounding ? Vec3{1.35f, 1.15f, 1.35f} : Vec3{1.0f, 1.0f, 1.0f});
        }
        node.scaleKeys = EvenKeys(0, kStepMs, swell);
        organ.children.push_back(std::move(node));
    }

    // The toy bounces on each beat and sways from side to side every four beats.
    std::vector<Vec3> bounce;
    std::vector<TimedOrientation> sway;
    for (std::uint32_t s = 0; s < steps; ++s) {
        bounce.push_back(arena + Vec3{0.0f, s % 2 == 0 ? 0.0f : 0.6f, 0.0f});
        const float phase = static_cast<float>(s % 16) / 16.0f;
        sway.push_back({s * kStepMs, AxisAngle({0, 1, 0}, 0.12f * std::sin(phase * 2.0f * kPi))});
    }
    organ.positionKeys = EvenKeys(0, kStepMs, bounce);
    organ.rotationKeys = RelativeRotationKeys(sway);
    b.scene.roots.push_back(std::move(organ));
    b.keepOut.push_back(
        {{arena.x - 22.0f, 0.0f, arena.z - 12.0f}, {arena.x + 22.0f, 35.0f, arena.z + 16.0f}});
    return b;
}

}  // namespace forge::scenery
