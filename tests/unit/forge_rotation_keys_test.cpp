// Rotation keys made by the forge from wanted orientations, run back through the show's scene
// loader (which negates each angle and composes each key onto the one before): every loaded
// key must stand as wanted, and neighbouring keys must lie in one hemisphere so that the
// show's component-wise interpolation takes the short way.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/scene.h"
#include "scenes/mesh_builder.h"
#include "scenes/rotation_keys.h"
#include "support/scratch_folder.h"
#include "writers/sgo_writer.h"

namespace fs = forge::scenery;

namespace {

// Loads the keys through a one-node scene file and returns the stored quaternions.
std::vector<Quat> LoadThroughScene(const std::vector<fs::RotationKey>& keys) {
    fs::SceneData scene;
    fs::NodeData node = fs::DummyNode();
    node.rotationKeys = keys;
    scene.roots.push_back(node);
    ScratchFolder folder;
    const std::string path = folder.Write("r.sgo", fs::EncodeScene(scene));
    Scene loaded;
    EXPECT_TRUE(loaded.Parse(path.c_str(), 32));
    std::vector<Quat> out;
    const KeyTrack& track = *loaded.roots.at(0).animation->rotationTrack;
    for (std::uint32_t i = 0; i < track.count(); ++i) out.push_back(track.GetKey(i).rotation);
    return out;
}

float AbsDot(const Quat& a, const Quat& b) {
    return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
}

std::vector<fs::TimedOrientation> Tumble() {
    std::vector<fs::TimedOrientation> out;
    for (std::uint32_t i = 0; i < 40; ++i) {
        const float t = i * 0.25f;
        const Quat q = fs::AxisAngle({0, 1, 0}, t * 1.1f) *
                       (fs::AxisAngle({1, 0, 0}, std::sin(t) * 1.2f) *
                        fs::AxisAngle({0.3f, 0.2f, 1.0f}, t * 0.6f));
        out.push_back({i * 250, q});
    }
    return out;
}

TEST(ForgeRotationKeysTest, LoaderArithmeticMatchesTheShow) {
    // The show's own examples: x by π/2 then y by π/2 stores (−0.5, −0.5, −0.5, 0.5); a
    // first key about (0, 0, 2) by 1 stores (0, 0, −0.737677, 0.675154).
    const std::vector<fs::RotationKey> keys = {{0, kPi / 2, {1, 0, 0}},
                                               {1, kPi / 2, {0, 1, 0}}};
    const std::vector<Quat> shown = LoadThroughScene(keys);
    const std::vector<Quat> mine = fs::AccumulateLikeLoader(keys);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NEAR(shown[1].x, -0.5f, 1e-6f);
    EXPECT_NEAR(shown[1].y, -0.5f, 1e-6f);
    EXPECT_NEAR(shown[1].z, -0.5f, 1e-6f);
    EXPECT_NEAR(shown[1].w, 0.5f, 1e-6f);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(mine[i].x, shown[i].x, 1e-6f);
        EXPECT_NEAR(mine[i].y, shown[i].y, 1e-6f);
        EXPECT_NEAR(mine[i].z, shown[i].z, 1e-6f);
        EXPECT_NEAR(mine[i].w, shown[i].w, 1e-6f);
    }
    const Quat stretched = fs::LoaderKeyQuat({0, 1.0f, {0, 0, 2}});
    EXPECT_NEAR(stretched.z, -0.737677f, 1e-5f);
    EXPECT_NEAR(stretched.w, 0.675154f, 1e-5f);
}

TEST(ForgeRotationKeysTest, LoadedKeysStandAsWanted) {
    struct Case {
        const char* name;
        std::vector<fs::TimedOrientation> wanted;
    };
    std::vector<fs::TimedOrientation> spin, flips, still;
    for (std::uint32_t i = 0; i <= 64; ++i) {
        spin.push_back({i * 100, fs::AxisAngle({0, 1, 0}, i * kPi / 4)});  // 8 turns
        flips.push_back({i * 100, fs::AxisAngle({0, 1, 0}, (i % 2) * kPi)});
        still.push_back({i * 100, fs::AxisAngle({1, 1, 0}, 0.8f)});
    }
    const Case cases[] = {
        {"spin many turns about y", spin},
        {"half turns back and forth", flips},
        {"same orientation every key", still},
        {"tumble about changing axes", Tumble()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<fs::RotationKey> keys = fs::RelativeRotationKeys(c.wanted);
        const std::vector<Quat> loaded = LoadThroughScene(keys);
        ASSERT_EQ(loaded.size(), c.wanted.size());
        for (std::size_t i = 0; i < loaded.size(); ++i) {
            EXPECT_EQ(keys[i].timeMs, c.wanted[i].timeMs);
            // Same rotation: q and −q are one orientation.
            EXPECT_NEAR(AbsDot(loaded[i], fs::Normalized(c.wanted[i].orientation)), 1.0f, 1e-4f)
                << "key " << i;
            if (i > 0) {
                const float d = loaded[i].x * loaded[i - 1].x + loaded[i].y * loaded[i - 1].y +
                                loaded[i].z * loaded[i - 1].z + loaded[i].w * loaded[i - 1].w;
                EXPECT_GE(d, -1e-6f) << "key " << i << " flips hemisphere";
            }
        }
    }
}

TEST(ForgeRotationKeysTest, SpinKeysTurnTheRightWayAtEvenTimes) {
    // A positive spin about y carries +x towards −z (glRotatef's sense).
    const std::vector<fs::RotationKey> keys =
        fs::SpinKeys({0, 1, 0}, 0.0f, 2.0f * kPi, 0, 8000, kPi / 4);
    ASSERT_EQ(keys.size(), 9u);
    const std::vector<Quat> loaded = LoadThroughScene(keys);
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].timeMs, i * 1000);
    const Quat& q = loaded[2];  // a quarter turn
    const Vec3 turned = fs::Rotate(q, {1, 0, 0});
    EXPECT_NEAR(turned.z, -1.0f, 1e-5f);
    EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
}

}  // namespace
