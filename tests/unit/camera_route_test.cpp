// Camera routes without GL: yaw and pitch from eye and target, camera selection by start
// time, and loading route folders, complete or not.
#include "anim/camera_route.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/warning_catcher.h"
#include "support/working_folder.h"

namespace {

// One key as the camera file stores it: a 4-byte time followed by three 4-byte floats, 16 bytes in
// total. The tests below cut and extend files by that size.
struct CameraKey {
    std::uint32_t time;
    float x, y, z;
};

// Builds a camera file in memory: eye key count, eye keys, a 16-bit field, target key count,
// target keys. The counts are 16 bits wide. One key in each track gives 2+16+2+2+16 = 38 bytes.
Bytes CameraFile(const std::vector<CameraKey>& eye, const std::vector<CameraKey>& target,
                 std::uint16_t ignored = 0) {
    Bytes b;
    b.U16(static_cast<std::uint16_t>(eye.size()));
    for (const CameraKey& k : eye) b.U32(k.time).Vec(k.x, k.y, k.z);
    b.U16(ignored);
    b.U16(static_cast<std::uint16_t>(target.size()));
    for (const CameraKey& k : target) b.U32(k.time).Vec(k.x, k.y, k.z);
    return b;
}

// Fixes the angle conventions, in degrees: yaw 0 looks along -z and grows towards +x, and positive
// pitch looks down.
TEST(CameraViewTest, LookAtYawAndPitch) {
    struct Case {
        const char* name;
        Vec3 target;
        float yaw;
        float pitch;
    };
    // For "ahead and below" the target is 1 down and 1 forward, hence a pitch of 45. The last two
    // rows have no horizontal direction at all, so their yaw of 90 is a fixed result for a
    // degenerate case, as is the pitch of 90 when the target is the eye itself.
    const Case cases[] = {
        {"ahead", {0, 0, -5}, 0, 0},
        {"towards +x", {3, 0, 0}, 90, 0},
        {"towards -x", {-3, 0, 0}, -90, 0},
        {"behind", {0, 0, 5}, 180, 0},
        {"ahead and below", {0, -1, -1}, 0, 45},
        {"ahead and above", {0, 1, -1}, 0, -45},
        {"straight above", {0, 1, 0}, 90, -90},
        {"at the eye", {0, 0, 0}, 90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraView view;
        // The view keeps its default eye, so the targets in the table act as offsets from the
        // origin.
        view.LookAt(c.target);
        EXPECT_NEAR(view.yaw, c.yaw, 1e-4f);
        EXPECT_NEAR(view.pitch, c.pitch, 1e-4f);
        EXPECT_EQ(view.roll, 0.0f);
    }
}

TEST(CameraViewTest, LookAtMeasuresFromTheEye) {
    CameraView view;
    view.eye = Vec3{10, 5, 10};
    // The offset from the eye is (3, 0, 0), the same as "towards +x" above. Taking the target as a
    // direction from the origin would give (13, 5, 10) and other angles.
    view.LookAt(Vec3{13, 5, 10});
    EXPECT_NEAR(view.yaw, 90.0f, 1e-4f);
    EXPECT_NEAR(view.pitch, 0.0f, 1e-4f);
}

// The chosen camera is the last one whose start time is strictly below the scene time. At 12000
// camera 2 has not begun, since 12000 < 12000 is false, so camera 1 is still on; at 12000.5 camera
// 2 takes over. Likewise a first camera starting at 0 is not yet on at time 0, and -1 means that
// no camera is.
TEST(CameraSetTest, CameraAtUsesStrictStartTimesFromTheLastCameraDown) {
    CameraSet set;
    // The cameras stay empty because selection depends on the start times; they are there so that
    // both vectors have the same length.
    set.cameras.resize(3);
    set.startTimes = {0, 5000, 12000};
    struct Case {
        float sceneMs;
        std::int32_t camera;
    };
    const Case cases[] = {
        {6000, 1}, {12001, 2}, {12000, 1}, {12000.5f, 2}, {0, -1}, {-5, -1}, {0.5f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set.CameraAt(c.sceneMs), c.camera) << c.sceneMs;
    }
    // An empty set answers -1 even at a very late time, so callers must check the index before
    // using it.
    EXPECT_EQ(CameraSet{}.CameraAt(1e9f), -1);
}

// The folder becomes the working directory before the catcher is installed, and members are
// destroyed in reverse, so warnings are still caught until just before the old directory returns.
// Both are new for each test, which is why a test can expect no warnings without clearing first.
class CameraRouteFolderTest : public ::testing::Test {
  protected:
    WorkingFolder folder;
    WarningCatcher catcher;
};

TEST_F(CameraRouteFolderTest, LoadsEveryCameraWithItsStartTime) {
    // The words before the start times are labels: the camera files are found by index as
    // cam0.sgc, cam1.sgc and so on, not by these names.
    WorkingFolder::WriteText("cameras_time.cfg", "3\nfirst 0\nsecond 5000\nthird 12000\n");
    for (int i = 0; i < 3; ++i) {
        // The eye x of 0, 10 or 20 identifies the camera, so files loaded in the wrong order would
        // show up below.
        const float x = static_cast<float>(i * 10);
        CameraFile({{0, x, 0, 0}}, {{0, x, 0, -1}}).WriteTo("cam" + std::to_string(i) + ".sgc");
    }
    CameraSet set;
    set.Load("cameras_time.cfg");
    ASSERT_EQ(set.count(), 3u);
    EXPECT_EQ(set.startTimes, (std::vector<std::uint32_t>{0, 5000, 12000}));
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(set.cameras[i].eyeTrack.count(), 1u);
        EXPECT_EQ(set.cameras[i].eyeTrack.GetKey(0).position.x, static_cast<float>(i * 10));
    }
    EXPECT_TRUE(catcher.warnings.empty());
}

// Line breaks carry no meaning in the text file; the count and the label and time pairs are read
// as tokens separated by whitespace.
TEST_F(CameraRouteFolderTest, TokensOnOneLineLoadTheSame) {
    WorkingFolder::WriteText("cameras_time.cfg", "2 a 100 b 2500");
    CameraFile({{0, 1, 2, 3}}, {{0, 0, 0, 0}}).WriteTo("cam0.sgc");
    CameraFile({{0, 4, 5, 6}}, {{0, 0, 0, 0}}).WriteTo("cam1.sgc");
    CameraSet set;
    set.Load("cameras_time.cfg");
    ASSERT_EQ(set.count(), 2u);
    EXPECT_EQ(set.startTimes, (std::vector<std::uint32_t>{100, 2500}));
    EXPECT_EQ(set.cameras[1].eyeTrack.GetKey(0).position.z, 6.0f);
    EXPECT_TRUE(catcher.warnings.empty());
}

// Loading is lenient: the entries that can be read are kept, and each row here yields exactly one
// warning naming the file at fault.
TEST_F(CameraRouteFolderTest, IncompleteRoutesLoadWhatIsThereAndWarnOnce) {
    struct Case {
        const char* name;
        const char* text;  // null: no text file at all
        bool camera1Exists;
        std::uint32_t cameras;
        const char* warnedFile;
        const char* reason;
    };
    // The declared count is an upper limit, not a promise: "5 a 0 b 100" gives 2 cameras, and
    // 4294967295 with one entry gives 1, so nothing may be sized from the count alone. A negative
    // start time ends the list at that entry. A missing camera file still leaves its camera in
    // place, so the indices keep matching the start times.
    const Case cases[] = {
        {"no text file", nullptr, true, 0, "cameras_time.cfg", "missing"},
        {"empty text file", "", true, 0, "cameras_time.cfg", "no camera count at the start"},
        {"fewer entries than the count", "5 a 0 b 100", true, 2, "cameras_time.cfg",
         "declares 5 cameras but holds 2"},
        {"huge count", "4294967295 a 0", true, 1, "cameras_time.cfg",
         "declares 4294967295 cameras but holds 1"},
        {"negative count", "-1 a 0", true, 0, "cameras_time.cfg", "camera count -1 is negative"},
        {"negative start time", "2 a 0 b -100", true, 1, "cameras_time.cfg",
         "declares 2 cameras but holds 1"},
        {"missing camera file", "2 a 0 b 100", false, 2, "cam1.sgc", "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The catcher outlives the rows, so without this the warnings of earlier rows would be
        // counted too.
        catcher.warnings.clear();
        // Files from the row before must go, or "no text file" and "missing camera file" would
        // find them. Removing a file that does not exist just returns false, so the first row
        // needs no special handling.
        std::filesystem::remove("cameras_time.cfg");
        std::filesystem::remove("cam1.sgc");
        if (c.text != nullptr) WorkingFolder::WriteText("cameras_time.cfg", c.text);
        CameraFile({{0, 1, 1, 1}}, {{0, 0, 0, 0}}).WriteTo("cam0.sgc");
        if (c.camera1Exists) CameraFile({{0, 2, 2, 2}}, {{0, 0, 0, 0}}).WriteTo("cam1.sgc");

        CameraSet set;
        set.Load("cameras_time.cfg");
        EXPECT_EQ(set.count(), c.cameras);
        // Start times and cameras are looked up by the same index, so their lengths must agree
        // after an incomplete load as well.
        EXPECT_EQ(set.startTimes.size(), c.cameras);
        ASSERT_EQ(catcher.warnings.size(), 1u);
        EXPECT_EQ(catcher.warnings[0].subsystem, "camera");
        // Load was given a bare name, yet the warning holds the full path, which tells the reader
        // of the message which route folder is meant.
        EXPECT_EQ(catcher.warnings[0].file, (folder.path() / c.warnedFile).string());
        EXPECT_EQ(catcher.warnings[0].reason, c.reason);
    }
}

TEST_F(CameraRouteFolderTest, EveryWarningOfOneLoadNamesTheRouteFolder) {
    // A short text file and two missing cameras: three warnings from one load.
    WorkingFolder::WriteText("cameras_time.cfg", "4 a 0 b 100 c 200");
    CameraFile({{0, 1, 1, 1}}, {{0, 0, 0, 0}}).WriteTo("cam0.sgc");
    std::filesystem::remove("cam1.sgc");

    CameraSet set;
    set.Load("cameras_time.cfg");
    ASSERT_EQ(catcher.warnings.size(), 3u);
    // The order matters: the text file is reported first, then the missing cameras by rising
    // index. The text declares 4 cameras but holds 3, of which only cam0.sgc exists.
    const char* const named[] = {"cameras_time.cfg", "cam1.sgc", "cam2.sgc"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(catcher.warnings[i].file, (folder.path() / named[i]).string()) << i;
    }
}

// The two files differ only in the 16-bit field between the tracks, 0 against 0xBEEF. Both must
// load alike and without a warning, so that field may not be taken for a count or checked.
TEST_F(CameraRouteFolderTest, CameraFileIgnoresTheFieldBetweenTheTracks) {
    CameraFile({{0, 1, 2, 3}, {1000, 4, 5, 6}}, {{0, 7, 8, 9}}, 0).WriteTo("zero.sgc");
    CameraFile({{0, 1, 2, 3}, {1000, 4, 5, 6}}, {{0, 7, 8, 9}}, 0xBEEF).WriteTo("beef.sgc");
    CameraPath zero;
    zero.LoadFile("zero.sgc");
    CameraPath beef;
    beef.LoadFile("beef.sgc");
    for (const CameraPath* camera : {&zero, &beef}) {
        ASSERT_EQ(camera->eyeTrack.count(), 2u);
        ASSERT_EQ(camera->targetTrack.count(), 1u);
        EXPECT_EQ(camera->eyeTrack.GetKey(1).time, 1000u);
        EXPECT_EQ(camera->eyeTrack.GetKey(1).position.y, 5.0f);
        EXPECT_EQ(camera->targetTrack.GetKey(0).position.z, 9.0f);
    }
    EXPECT_TRUE(catcher.warnings.empty());
}

TEST_F(CameraRouteFolderTest, ShortCameraFileKeepsTheCompleteKeys) {
    // Cut inside the second eye key: one key survives, the target track stays empty.
    CameraFile({{0, 1, 2, 3}, {1000, 4, 5, 6}}, {{0, 7, 8, 9}}).Cut(16 + 4 + 5).WriteTo("s.sgc");
    CameraPath camera;
    camera.LoadFile("s.sgc");
    EXPECT_EQ(camera.eyeTrack.count(), 1u);
    EXPECT_EQ(camera.targetTrack.count(), 0u);
    ASSERT_EQ(catcher.warnings.size(), 1u);
    EXPECT_EQ(catcher.warnings[0].file, (folder.path() / "s.sgc").string());
}

TEST_F(CameraRouteFolderTest, BytesAfterTheLastTargetKeyAreCountedOnlyWhenAsked) {
    const Bytes whole = CameraFile({{0, 1, 2, 3}}, {{0, 4, 5, 6}, {500, 7, 8, 9}});
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint32_t targetKeys;
        std::uint64_t after;
    };
    // The extra U32 and vector make 4 + 12 = 16 bytes, which are counted but not added as a third
    // key, because the stored count says 2. With one byte cut, the last key has 15 of its 16
    // bytes: it is dropped, and those 15 do not count as bytes after the track.
    const Case cases[] = {
        {"exact file", whole, 2, 0},
        {"one extra key's worth", Bytes(whole).U32(900).Vec(1, 1, 1), 2, 16},
        {"cut inside the last target key", Bytes(whole).Cut(1), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.bytes.WriteTo("c.sgc");
        CameraPath camera;
        // The start value of 77 is in no row, so an expected 0 proves that LoadFile wrote the
        // result.
        std::uint64_t after = 77;
        camera.LoadFile("c.sgc", &after);
        EXPECT_EQ(camera.targetTrack.count(), c.targetKeys);
        EXPECT_EQ(after, c.after);
    }
}

// A single key holds before, at and after its own time. The eye key at 500 and the target key at
// 9000 therefore apply together at every sampled time, and the target 3 along +x gives a yaw of
// 90.
TEST_F(CameraRouteFolderTest, OneKeyCameraIsFixedAtEveryTime) {
    CameraFile({{500, 0, 0, 0}}, {{9000, 3, 0, 0}}).WriteTo("one.sgc");
    CameraPath camera;
    camera.LoadFile("one.sgc");
    for (float ms : {0.0f, 499.9f, 500.0f, 12345.6f, 1e9f}) {
        camera.Update(ms);
        EXPECT_EQ(camera.eye.x, 0.0f) << ms;
        EXPECT_NEAR(camera.yaw, 90.0f, 1e-4f) << ms;
        EXPECT_NEAR(camera.pitch, 0.0f, 1e-4f) << ms;
    }
}

// Update must skip a track without keys. Without a target there is nothing to look at, so yaw and
// pitch keep what the caller set; without eye keys the caller's eye stays and is still used to aim
// at the target.
TEST(CameraPathTest, TracksWithoutKeysLeaveTheirValuesAlone) {
    CameraPath noTarget;
    noTarget.eyeTrack.InsertKeys(0, 1);
    const Vec3 eye{1, 2, 3};
    noTarget.eyeTrack.SetKey(0, 0, &eye, nullptr, nullptr);
    noTarget.yaw = 33.0f;
    noTarget.pitch = 44.0f;
    noTarget.Update(100.0f);
    EXPECT_EQ(noTarget.eye.y, 2.0f);
    EXPECT_EQ(noTarget.yaw, 33.0f);
    EXPECT_EQ(noTarget.pitch, 44.0f);

    CameraPath noEye;
    noEye.eye = Vec3{5, 0, 0};
    noEye.targetTrack.InsertKeys(0, 1);
    // Seen from the eye at x = 5 this target is straight ahead, so yaw is 0. If the empty eye
    // track had reset the eye to the origin, yaw would be about 51 degrees.
    const Vec3 target{5, 0, -4};
    noEye.targetTrack.SetKey(0, 0, &target, nullptr, nullptr);
    noEye.Update(100.0f);
    EXPECT_EQ(noEye.eye.x, 5.0f);
    EXPECT_NEAR(noEye.yaw, 0.0f, 1e-4f);
}

}  // namespace
