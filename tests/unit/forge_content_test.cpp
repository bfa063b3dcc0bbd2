// Loads every scene and camera route the forge wrote into the build's data folder with the
// show's own loaders: each file is consumed exactly, every index is in range, every texture
// is there, every camera stays inside the hall and out of the objects, and a fresh run writes
// the same bytes as the build's. And the forged content fits the show's table: each routine's
// camera route and scenes move until the routine ends, and the music lasts to the show's end.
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
#include "assets/mp3_frames.h"
#include "demo/show_timeline.h"
#include "scene/scene.h"
#include "scenes/hall_layout.h"
#include "scenes/scene_kit.h"
#include "support/scratch_folder.h"
#include "support/warning_catcher.h"

namespace fsys = std::filesystem;
namespace fs = forge::scenery;

namespace {

// How long routine r of the show runs: from its start to the next one's, the last to the end.
std::uint32_t RoutineRunsMs(int routine) {
    const std::int32_t end =
        routine + 1 < kSceneRoutineCount ? SceneStartTimes[routine + 1] : kShowEndMs;
    return static_cast<std::uint32_t>(end - SceneStartTimes[routine]);
}

// A routine of the show's table that draws the hall: its route and its own scene, if any.
struct HallRoutine {
    int routine;
    std::string route;  // folder below cam_routes/
    std::string scene;  // file below scenes/, "" when the hall is alone
    std::uint32_t LengthMs() const { return RoutineRunsMs(routine); }
};
std::vector<HallRoutine> HallRoutines() {
    std::vector<HallRoutine> routines;
    for (int i = 0; i < kSceneRoutineCount; ++i) {
        const RoutineRow& row = ShowRoutines[i];
        if (row.cameraRoute == kNone) continue;
        routines.push_back({i, CameraRouteNames[row.cameraRoute],
                            row.ownScene == kNone ? "" : SceneFileNames[row.ownScene]});
    }
    return routines;
}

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

void CheckNode(const SceneNode& node, std::size_t& triangles) {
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
    }
    for (const SceneNode& child : node.children) CheckNode(child, triangles);
}

TEST_F(ForgeContentTest, ScenesLoadExactlyWithTheirTextures) {
    StartDevIL();
    for (const char* file : SceneFileNames) {
        SCOPED_TRACE(file);
        const fsys::path path = Data() / "scenes" / file;
        WarningCatcher warnings;
        Scene scene;
        ASSERT_TRUE(scene.Parse(path.c_str(), 32));
        EXPECT_TRUE(warnings.warnings.empty());

        std::uint64_t expected = 2 + 2;
        for (const SceneNode& root : scene.roots) expected += RecordBytes(root);
        for (const Material& m : scene.materials) expected += 17 + m.textureName.size();
        EXPECT_EQ(fsys::file_size(path), expected) << "bytes left over after the last record";

        std::size_t triangles = 0;
        for (const SceneNode& root : scene.roots) CheckNode(root, triangles);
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
    for (const HallRoutine& r : HallRoutines()) {
        const std::uint32_t lengthMs = r.LengthMs();
        SCOPED_TRACE(r.route);
        const fsys::path folder = Data() / "cam_routes" / r.route;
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
            const Vec3 eye{cam.eye.x, cam.eye.y, cam.eye.z};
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

// The time of a track's last key, or 0 for a track that holds one key (it places, not moves).
std::uint32_t MovesUntil(const KeyTrack& track) {
    return track.count() > 1 ? track.GetKey(track.count() - 1).time : 0;
}

// The first moving track of a node or its children, depth first, that stops before endMs,
// described; "" when every one reaches it.
std::string TrackStoppingBefore(const SceneNode& node, std::uint32_t endMs) {
    const NodeAnimation& a = *node.animation;
    const struct {
        const KeyTrack* track;
        const char* what;
    } tracks[] = {{a.positionTrack.get(), "position"},
                  {a.rotationTrack.get(), "rotation"},
                  {a.scaleTrack.get(), "scale"}};
    for (const auto& t : tracks) {
        if (t.track != nullptr && t.track->count() > 1 && MovesUntil(*t.track) < endMs) {
            return std::string("a ") + t.what + " track ends at " +
                   std::to_string(MovesUntil(*t.track)) + " ms";
        }
    }
    for (const SceneNode& child : node.children) {
        const std::string found = TrackStoppingBefore(child, endMs);
        if (!found.empty()) return found;
    }
    return "";
}

// The table's hall routines against the forged files: the route cuts between cameras only
// inside the routine, and each camera moves for as long as it is in use, the last one to the
// routine's end; the hall and the routine's own scene move until the routine ends.
TEST_F(ForgeContentTest, EachRoutinesRouteAndScenesMoveUntilItEnds) {
    const fsys::path previous = fsys::current_path();
    const std::vector<HallRoutine> routines = HallRoutines();
    ASSERT_EQ(routines.size(), static_cast<std::size_t>(kCameraRouteCount));
    for (const HallRoutine& r : routines) {
        const std::uint32_t endMs = r.LengthMs();
        SCOPED_TRACE("routine " + std::to_string(r.routine) + " (" + r.route + ", " +
                     std::to_string(endMs) + " ms)");
        CameraSet set;
        fsys::current_path(Data() / "cam_routes" / r.route);
        set.Load("cameras_time.cfg");
        fsys::current_path(previous);
        ASSERT_GT(set.count(), 0u);
        for (std::uint32_t i = 0; i < set.count(); ++i) {
            const std::uint32_t inUseUntil = i + 1 < set.count() ? set.startTimes[i + 1] : endMs;
            ASSERT_LT(set.startTimes[i], endMs) << "camera " << i << " starts after the routine";
            for (const KeyTrack* track : {&set.cameras[i].eyeTrack, &set.cameras[i].targetTrack}) {
                if (track->count() < 2) continue;  // a still camera holds for any length
                EXPECT_GE(MovesUntil(*track), inUseUntil) << "camera " << i << " stops early";
            }
        }

        std::vector<std::string> scenes = {SceneFileNames[kPartyPlace]};
        if (!r.scene.empty()) scenes.push_back(r.scene);
        for (const std::string& file : scenes) {
            WarningCatcher warnings;
            Scene scene;
            ASSERT_TRUE(scene.Parse((Data() / "scenes" / file).c_str(), 32)) << file;
            for (const SceneNode& root : scene.roots) {
                EXPECT_EQ(TrackStoppingBefore(root, endMs), "") << file;
            }
        }
    }
}

// The music starts with the intro routine and must still play when the closing scroll stops.
TEST_F(ForgeContentTest, MusicLastsToTheShowsEnd) {
    const fsys::path path = Data() / "msx" / "msx.mp3";
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    ASSERT_GE(bytes.size(), 4u) << path;
    const Mp3Scan scan = ScanMp3Frames(bytes.data(), bytes.size());
    ASSERT_TRUE(scan.fault.empty()) << scan.fault;
    // MPEG 1 Layer III: 1152 samples a frame, at the rate the first header names.
    ASSERT_TRUE(bytes[0] == 0xFF && (bytes[1] & 0xFE) == 0xFA) << "not an MPEG 1 Layer III frame";
    const int rates[] = {44100, 48000, 32000};
    const int rateIndex = (bytes[2] >> 2) & 3;
    ASSERT_LT(rateIndex, 3);
    const double musicSec = scan.frameCount * 1152.0 / rates[rateIndex];
    const double neededSec = (kShowEndMs - kMusicStartMs) / 1000.0;
    EXPECT_GE(musicSec, neededSec) << "the music ends before the show";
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
