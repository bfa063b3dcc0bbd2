// Loads every scene and camera route the forge wrote into the build's data folder with the
// show's own loaders: each file is consumed exactly, every index is in range, every texture
// is there, every camera stays inside the hall and out of the objects, and a fresh run writes
// the same bytes as the build's.
#include <IL/il.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "anim/camera_route.h"
#include "assets/devil.h"
#include "demo/timeline.h"
#include "scene/scene.h"
#include "scenes/hall_layout.h"
#include "scenes/scene_kit.h"
#include "support/scratch_folder.h"
#include "support/warning_catcher.h"

namespace fsys = std::filesystem;
namespace fs = forge::scenery;

namespace {

// How long routine r of the show runs: from its start to the next one's.
std::uint32_t RoutineLengthMs(int routine) {
    return static_cast<std::uint32_t>(SceneStartTimes[routine + 1] - SceneStartTimes[routine]);
}

// The routines that draw the hall: 1 (credits) to 9; the last one shows only the scroller.
constexpr int kFirstHallRoutine = 1;
constexpr int kLastHallRoutine = 9;

struct SceneCase {
    const char* file;
    int firstRoutine, lastRoutine;  // the routines that draw it
    std::uint32_t LengthMs() const {
        std::uint32_t longest = 0;
        for (int r = firstRoutine; r <= lastRoutine; ++r) {
            longest = std::max(longest, RoutineLengthMs(r));
        }
        return longest;
    }
};
const SceneCase kScenes[] = {
    {"partyplace.sgo", kFirstHallRoutine, kLastHallRoutine},
    {"00_creditsy.sgo", 1, 1},
    {"02_krzesla.sgo", 3, 3},
    {"04_organki.sgo", 5, 5},
    {"05_noooga.sgo", 6, 6},
    {"07_kibel.sgo", 8, 8},
};

// Route r is the camera of hall routine r + 1.
struct RouteCase {
    const char* folder;
    const char* scene;  // the routine's own scene, or ""
};
const RouteCase kRoutes[] = {
    {"00_creditsy", "00_creditsy.sgo"},
    {"01_morvik", ""},
    {"02_krzesla", "02_krzesla.sgo"},
    {"03_zelbra", ""},
    {"04_organki", "04_organki.sgo"},
    {"05_noooga", "05_noooga.sgo"},
    {"06_vexo", ""},
    {"07_kibel", "07_kibel.sgo"},
    {"08_nasze_teksty", ""},
};
static_assert(std::size(kRoutes) == kLastHallRoutine - kFirstHallRoutine + 1);

// Runs the forge for the scenes and camera routes into folder; true when it succeeded.
bool ForgeScenes(const fsys::path& folder) {
    const std::string command = std::string(PARTYPLACE_FORGE) + " --out " + folder.string() +
                                " --only scenes,cameras > /dev/null";
    return std::system(command.c_str()) == 0;
}

// The tests read the data folder the build forged; a build without it (PARTYPLACE_FORGE_DATA
// off) gets one forge run here, shared by the tests of this file.
class ForgeContentTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const fsys::path built = PARTYPLACE_DATA_DIR;
        if (fsys::exists(built / ".forged")) {
            data_ = new fsys::path(built);
            return;
        }
        folder_ = new ScratchFolder;
        data_ = new fsys::path(folder_->Root() / "data");
        ASSERT_TRUE(ForgeScenes(*data_));
    }
    static void TearDownTestSuite() {
        delete folder_;
        delete data_;
        folder_ = nullptr;
        data_ = nullptr;
    }
    static fsys::path Data() { return *data_; }

    static ScratchFolder* folder_;
    static fsys::path* data_;
};
ScratchFolder* ForgeContentTest::folder_ = nullptr;
fsys::path* ForgeContentTest::data_ = nullptr;

std::uint64_t RecordBytes(const SceneNode& node) {
    std::uint64_t n = 1;
    if (const Mesh* m = node.mesh()) {
        n += 2 + 12ull * m->vertices.size() + 2 + 8ull * m->texCoords.size() + 2 +
             m->faces.size() * (m->texCoords.empty() ? 6ull : 12ull) + 2;
    }
    const NodeAnimation& a = *node.animation;
    n += 2 + 16ull * (a.positionTrack ? a.positionTrack->count() : 0);
    n += 2 + 20ull * (a.rotationTrack ? a.rotationTrack->count() : 0);
    n += 2 + 16ull * (a.scaleTrack ? a.scaleTrack->count() : 0);
    n += 2;
    for (const SceneNode& child : node.children) n += RecordBytes(child);
    return n;
}

void CheckNode(const SceneNode& node, std::uint32_t lengthMs, std::size_t& triangles) {
    if (const Mesh* m = node.mesh()) {
        EXPECT_NE(m->material, nullptr) << "every mesh is textured";
        EXPECT_FALSE(m->texCoords.empty());
        EXPECT_EQ(m->droppedFaceCount, 0u);
        for (const MeshFace& f : m->faces) {
            const float len2 =
                f.normal.x * f.normal.x + f.normal.y * f.normal.y + f.normal.z * f.normal.z;
            EXPECT_NEAR(len2, 1.0f, 1e-3f) << "degenerate triangle";
        }
        triangles += m->faces.size();
    }
    const NodeAnimation& a = *node.animation;
    for (const KeyTrack* track :
         {a.positionTrack.get(), a.rotationTrack.get(), a.scaleTrack.get()}) {
        if (track == nullptr) continue;
        for (std::uint32_t i = 1; i < track->count(); ++i) {
            EXPECT_LE(track->GetKey(i - 1).time, track->GetKey(i).time);
        }
        // Moving tracks cover the routine; a one-key track places a node at time 0.
        if (track->count() > 1) EXPECT_GE(track->GetKey(track->count() - 1).time, lengthMs);
    }
    for (const SceneNode& child : node.children) CheckNode(child, lengthMs, triangles);
}

TEST_F(ForgeContentTest, ScenesLoadExactlyWithTheirTextures) {
    StartDevIL();
    for (const SceneCase& c : kScenes) {
        SCOPED_TRACE(c.file);
        const fsys::path path = Data() / "scenes" / c.file;
        WarningCatcher warnings;
        Scene scene;
        ASSERT_TRUE(scene.Parse(path.c_str(), 32));
        EXPECT_TRUE(warnings.warnings.empty());

        std::uint64_t expected = 2 + 2;
        for (const SceneNode& root : scene.roots) expected += RecordBytes(root);
        for (const Material& m : scene.materials) expected += 17 + m.textureName.size();
        EXPECT_EQ(fsys::file_size(path), expected) << "bytes left over after the last record";

        std::size_t triangles = 0;
        for (const SceneNode& root : scene.roots) CheckNode(root, c.LengthMs(), triangles);
        EXPECT_GT(triangles, 0u);
        EXPECT_LT(triangles, 20000u);

        for (const Material& m : scene.materials) {
            SCOPED_TRACE(m.textureName);
            EXPECT_FALSE(m.textureNameRefused);
            const fsys::path picture = Data() / "scenes" / m.textureName;
            ASSERT_TRUE(fsys::is_regular_file(picture));
            ILuint id = 0;
            ilGenImages(1, &id);
            ilBindImage(id);
            EXPECT_EQ(ilLoadImage(picture.c_str()), IL_TRUE);
            const int w = ilGetInteger(IL_IMAGE_WIDTH), h = ilGetInteger(IL_IMAGE_HEIGHT);
            EXPECT_TRUE(w > 0 && (w & (w - 1)) == 0) << w;
            EXPECT_TRUE(h > 0 && (h & (h - 1)) == 0) << h;
            ilDeleteImages(1, &id);
        }
    }
}

TEST_F(ForgeContentTest, RoutesLoadAndKeepTheirCamerasClear) {
    const std::vector<fs::BuiltScene> built = fs::BuildAllScenes();
    const fsys::path previous = fsys::current_path();
    for (std::size_t route = 0; route < std::size(kRoutes); ++route) {
        const RouteCase& r = kRoutes[route];
        const std::uint32_t lengthMs = RoutineLengthMs(kFirstHallRoutine + static_cast<int>(route));
        SCOPED_TRACE(r.folder);
        const fsys::path folder = Data() / "cam_routes" / r.folder;
        ASSERT_TRUE(fsys::is_regular_file(folder / "cameras_time.cfg"));
        WarningCatcher warnings;
        CameraSet set;
        fsys::current_path(folder);
        set.Load("cameras_time.cfg");
        fsys::current_path(previous);
        EXPECT_TRUE(warnings.warnings.empty());
        ASSERT_GE(set.count(), 2u);
        EXPECT_EQ(set.startTimes[0], 0u);
        for (std::uint32_t i = 0; i < set.count(); ++i) {
            const fsys::path file = folder / ("cam" + std::to_string(i) + ".sgc");
            EXPECT_EQ(fsys::file_size(file), 6u + 16u * (set.cameras[i].eyeTrack.count() +
                                                         set.cameras[i].targetTrack.count()));
            if (i > 0) EXPECT_LT(set.startTimes[i - 1], set.startTimes[i]);
        }
        EXPECT_LT(set.startTimes[set.count() - 1], lengthMs);

        std::vector<fs::Box> keepOut = built[0].keepOut;
        for (const fs::BuiltScene& s : built) {
            if (s.fileName == r.scene)
                keepOut.insert(keepOut.end(), s.keepOut.begin(), s.keepOut.end());
        }
        namespace L = fs::layout;
        for (float t = 1.0f; t <= static_cast<float>(lengthMs); t += 20.0f) {
            const std::int32_t i = set.CameraAt(t);
            ASSERT_GE(i, 0) << t;
            CameraPath& cam = set.cameras[i];
            cam.Update(t);
            const fs::V3 eye{cam.eye.x, cam.eye.y, cam.eye.z};
            ASSERT_TRUE(eye.x > L::kHallLeft + 1 && eye.x < L::kHallRight - 1 &&
                        eye.y > L::kFloor + 1 && eye.y < L::kCeiling - 1 &&
                        eye.z > L::kHallBack + 1 && eye.z < L::kHallFront - 1)
                << "camera " << i << " leaves the hall at " << t;
            for (const fs::Box& box : keepOut) {
                ASSERT_FALSE(box.Contains(eye, 1.0f))
                    << "camera " << i << " inside an object at " << t << " ms: " << eye.x << ", "
                    << eye.y << ", " << eye.z;
            }
        }
    }
}

std::vector<char> ReadAll(const fsys::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh run against the data the build forged (or the run of this file): every file it writes
// has the same bytes there.
TEST_F(ForgeContentTest, SecondRunWritesTheSameBytes) {
    const ScratchFolder again;
    const fsys::path second = again.Root() / "data";
    ASSERT_TRUE(ForgeScenes(second));
    std::size_t files = 0;
    for (const auto& entry : fsys::recursive_directory_iterator(second)) {
        if (!entry.is_regular_file()) continue;
        const fsys::path relative = fsys::relative(entry.path(), second);
        const fsys::path twin = Data() / relative;
        ASSERT_TRUE(fsys::is_regular_file(twin)) << relative;
        EXPECT_EQ(ReadAll(entry.path()), ReadAll(twin)) << relative;
        ++files;
    }
    EXPECT_GT(files, 6u + 9u);
}

}  // namespace
