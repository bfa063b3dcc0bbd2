// What each scene builder hands back (the scene, its textures, the volumes cameras must keep
// out of) and small helpers shared by the builders: the material table and evenly timed keys.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "demo/show_timeline.h"
#include "forge_math.h"
#include "pictures/texture_image.h"
#include "scenes/scene_model.h"

namespace forge::scenery {

// One beat of the music (162.16 BPM), the period of the show's beat flashes: scenes move on it.
constexpr std::uint32_t kBeatMs = kBeatPeriodMs;

// How long a scene's tracks must run: the longest routine of the show that draws it.
constexpr std::uint32_t SceneLength(SceneIndex scene) {
    return static_cast<std::uint32_t>(SceneLengthMs(scene));
}

struct BuiltScene {
    std::string fileName;  // e.g. "partyplace.sgo"
    SceneData scene;
    std::vector<std::pair<std::string, Image>> textures;  // file name, picture
    std::vector<Box> keepOut;  // scene units; cameras stay outside, with a margin
};

// Adds a material and the texture it names to a scene; returns the material index.
std::uint16_t AddMaterial(BuiltScene& built, const std::string& textureName, Image image,
                          float uScale = 1.0f, float vScale = 1.0f);

// Keys every stepMs from t0Ms, one per value: the show's spline is not scaled by the length
// of a segment, so evenly spaced keys keep the motion even.
std::vector<VectorKey> EvenKeys(std::uint32_t t0Ms, std::uint32_t stepMs,
                                const std::vector<Vec3>& values);
// One scale key per value, all axes alike.
std::vector<VectorKey> EvenUniformScaleKeys(std::uint32_t t0Ms, std::uint32_t stepMs,
                                            const std::vector<float>& values);
// A still position given as a one-key track (places a node without moving it).
std::vector<VectorKey> At(Vec3 position);

// Builders of the six scene files; each places its content in the party place's coordinates.
BuiltScene BuildPartyPlace();
BuiltScene BuildCreditsScene();
BuiltScene BuildChairsScene();
BuiltScene BuildOrganScene();
BuiltScene BuildLegScene();
BuiltScene BuildToiletScene();
// All six, the party place first.
std::vector<BuiltScene> BuildAllScenes();

}  // namespace forge::scenery
