// Shared helpers of the scene builders.
#include "scenes/scene_kit.h"

namespace forge::scenery {

// Fills a scene's material table and turns plain values into timed keys. AddMaterial appends a
// material and its picture together and returns the index a MeshBuilder takes; equal names are not
// merged, so each call adds an entry.
std::uint16_t AddMaterial(BuiltScene& built, const std::string& textureName, Image image,
                          float uScale, float vScale) {
    MaterialData m;
    m.uScale = uScale;
    m.vScale = vScale;
    m.textureName = textureName;
    built.scene.materials.push_back(m);
    built.textures.emplace_back(textureName, std::move(image));
    return static_cast<std::uint16_t>(built.scene.materials.size() - 1);
}

std::vector<VectorKey> EvenKeys(std::uint32_t t0Ms, std::uint32_t stepMs,
                                const std::vector<Vec3>& values) {
    std::vector<VectorKey> keys;
    keys.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Times come from the index, not a running sum: start 100, step 50 gives 100, 150, 200.
        keys.push_back({static_cast<std::uint32_t>(t0Ms + i * stepMs), values[i]});
    }
    return keys;
}

std::vector<VectorKey> EvenUniformScaleKeys(std::uint32_t t0Ms, std::uint32_t stepMs,
                                            const std::vector<float>& values) {
    std::vector<Vec3> v;
    v.reserve(values.size());
    for (float s : values) v.push_back({s, s, s});
    // Shares EvenKeys' timing, so both tracks line up.
    return EvenKeys(t0Ms, stepMs, v);
}

std::vector<VectorKey> At(Vec3 position) { return {{0, position}}; }

}  // namespace forge::scenery
