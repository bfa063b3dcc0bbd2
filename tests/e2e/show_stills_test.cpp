// The timeline as a viewer sees it: stills of the real program (--shot) over a tiny data folder
// of pictures in known colours, an empty hall and a camera fixed on the big screen, taken at the
// times of the show's table.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "assets/image_buffer.h"
#include "demo/scene_routines.h"
#include "demo/show_timeline.h"
#include "process.h"
#include "support/bytes.h"
#include "support/test_pictures.h"

namespace fs = std::filesystem;

namespace {

using Rgb = std::array<int, 3>;

constexpr int kWidth = 256;  // a quarter of the 1024x768 layout
constexpr int kHeight = 192;

void SolidPicture(const fs::path& path, Rgb colour, int width = 16, int height = 16) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < width * height; ++i) {
        for (int c : colour) bytes.push_back(static_cast<std::uint8_t>(c));
    }
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(WriteTestPicture(path.string(), width, height, 3, bytes)) << path;
}

// The first of two routines in a row that show the same picture sequence.
constexpr int FirstOfSharedSequence() {
    for (int i = 0; i + 1 < kSceneRoutineCount; ++i) {
        if (ShowRoutines[i].kind == RoutineKind::kHallSequence &&
            ShowRoutines[i + 1].sequence == ShowRoutines[i].sequence) {
            return i;
        }
    }
    return kNone;
}
constexpr int kFirstOfShared = FirstOfSharedSequence();
static_assert(kFirstOfShared != kNone, "the stills of a shared sequence need two such routines");
constexpr int kIntro = FindRoutine(RoutineKind::kHallIntro);

// A camera that stands still in front of the big screen and looks at its centre.
void ScreenCameraRoute(const fs::path& folder) {
    fs::create_directories(folder);
    const float x = (kBigScreen.left + kBigScreen.right) / 2;
    const float y = (kBigScreen.bottom + kBigScreen.top) / 2;
    Bytes camera;
    camera.U16(1).U32(0).Vec(x, y, 0.0f);
    camera.U16(0);
    camera.U16(1).U32(0).Vec(x, y, kBigScreen.z);
    camera.WriteTo((folder / "cam0.sgc").string());
    std::ofstream((folder / "cameras_time.cfg").string()) << "1\nfront 0\n";
}

// progress40 (opening) is one colour; the intro picture is red over green; the first title is
// blue over black, behind a mask that is half-grey over white; the shared sequence's frame 0 is
// green and its other frames red; the final scroll is a vertical ramp, black at its top; every
// routine up to the second one sharing the sequence has the fixed camera. Everything else is left
// out, as a broken install would.
fs::path WriteTinyShow() {
    const fs::path folder = MakeTempFolder("stills");
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    const fs::path data = folder / "data";
    SolidPicture(data / "2d/progress40.jpg", {40, 80, 120});
    std::vector<std::uint8_t> intro = TwoBandPicture(16, 16, {200, 0, 0}, {0, 200, 0});
    EXPECT_TRUE(WriteTestPicture((data / "2d/intro_screen.jpg").string(), 16, 16, 3, intro));
    EXPECT_TRUE(WriteTestPicture((data / "2d/title.png").string(), 16, 16, 3,
                                 TwoBandPicture(16, 16, {0, 0, 200}, {0, 0, 0})));
    EXPECT_TRUE(WriteTestPicture((data / "2d/title_maska.jpg").string(), 16, 16, 3,
                                 TwoBandPicture(16, 16, {128, 128, 128}, {255, 255, 255})));
    std::vector<std::uint8_t> ramp;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 4; ++x) ramp.insert(ramp.end(), 3, static_cast<std::uint8_t>(y * 4));
    }
    EXPECT_TRUE(WriteTestPicture((data / "2d/scroll.jpg").string(), 4, 64, 3, ramp));
    const ScreenSequenceRow& shared = ScreenSequenceRows[ShowRoutines[kFirstOfShared].sequence];
    for (int k = 0; k < shared.frameCount; ++k) {
        char name[96];
        std::snprintf(name, sizeof name, "image_anims/%s/%s_%03d.jpg", shared.name, shared.name, k);
        SolidPicture(data / name, k == 0 ? Rgb{0, 200, 0} : Rgb{200, 0, 0}, 8, 8);
    }
    fs::create_directories(data / "scenes");
    Bytes().U16(0).U16(0).WriteTo((data / "scenes" / SceneFileNames[kPartyPlace]).string());
    for (int i = 0; i <= kFirstOfShared + 1; ++i) {
        if (ShowRoutines[i].cameraRoute == kNone) continue;
        ScreenCameraRoute(data / "cam_routes" / CameraRouteNames[ShowRoutines[i].cameraRoute]);
    }
    return folder;
}

struct Still {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb At(int x, int y) const {  // y from the top
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Runs the program in folder for stills at the given times; fails the test when it fails.
std::map<std::int64_t, Still> Shots(const fs::path& folder, const std::vector<std::int64_t>& times,
                                    int fps, int width = kWidth, int height = kHeight) {
    std::string list;
    for (std::int64_t t : times) list += (list.empty() ? "" : ",") + std::to_string(t);
    const fs::path out = folder / "out";
    ChildProcess show((folder / "partyplace").string(),
                      {"--shot", list, "--out", out.string(), "--fps", std::to_string(fps),
                       "--size", std::to_string(width) + "x" + std::to_string(height)},
                      {}, folder);
    EXPECT_EQ(show.Wait(std::chrono::seconds(300)), 0) << show.Output();
    std::map<std::int64_t, Still> stills;
    for (std::int64_t t : times) {
        const fs::path file = out / ("shot_" + std::to_string(t) + ".png");
        auto picture = DecodePicture(file.string().c_str());
        EXPECT_TRUE(picture) << file;
        if (!picture) continue;
        EXPECT_EQ(picture->width, width);
        EXPECT_EQ(picture->height, height);
        stills[t] = Still{picture->width, picture->height, picture->bytes};
    }
    return stills;
}

void ExpectNear(const Rgb& actual, const Rgb& expected, int tolerance, const std::string& what) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(actual[c], expected[c], tolerance)
            << what << " channel " << c << ": (" << actual[0] << ", " << actual[1] << ", "
            << actual[2] << ")";
    }
}

class ShowStillsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { folder_ = new fs::path(WriteTinyShow()); }
    static void TearDownTestSuite() {
        fs::remove_all(*folder_);
        delete folder_;
    }
    static fs::path* folder_;
};
fs::path* ShowStillsTest::folder_ = nullptr;

// Points of a 256x192 still: the band runs from y 12 to 179; the big screen covers about
// x 66-191, y 49-143 from the fixed camera.
constexpr int kTopBarY = 4;
constexpr int kBottomBarY = 186;
constexpr int kLeftOfScreenX = 8;

// A show time inside a routine, a second or more after its start, with no flash or title over it.
std::int64_t QuietTimeIn(int routine) {
    for (std::int64_t t = SceneStartTimes[routine] + 1000; t < SceneStartTimes[routine + 1];
         t += 100) {
        bool quiet = true;
        for (const std::int32_t centre : FlashCentreTimes) {
            quiet = quiet && std::abs(t - centre) >= kFlashHalfMs;
        }
        for (const std::int32_t centre : TitleCentreTimes) {
            quiet = quiet && std::abs(t - centre) >= kTitleHalfMs;
        }
        if (quiet) return t;
    }
    ADD_FAILURE() << "routine " << routine << " has no quiet moment";
    return SceneStartTimes[routine];
}

}  // namespace

TEST_F(ShowStillsTest, OpeningPictureBrightensToWhiteInsideBlackBars) {
    // Half way through its routine the opening picture has half of white added.
    const int opening = FindRoutine(RoutineKind::kOpeningPicture);
    const std::int64_t start = SceneStartTimes[opening] + 20;
    const std::int64_t half =
        SceneStartTimes[opening] + (SceneStartTimes[opening + 1] - SceneStartTimes[opening]) / 2;
    auto stills = Shots(*folder_, {start, half}, 50);
    ExpectNear(stills[start].At(128, 96), {40, 80, 120}, 8, "opening at its start");
    ExpectNear(stills[half].At(128, 96), {40 + 128, 80 + 128, 120 + 128}, 8, "opening half way");
    for (std::int64_t t : {start, half}) {
        ExpectNear(stills[t].At(128, kTopBarY), {0, 0, 0}, 0, "top bar");
        ExpectNear(stills[t].At(128, kBottomBarY), {0, 0, 0}, 0, "bottom bar");
    }
}

TEST_F(ShowStillsTest, BigScreenShowsItsPictureUprightAndFlashesAddWhiteToTheBandOnly) {
    const std::int64_t quiet = QuietTimeIn(kIntro);
    const std::int64_t flash = FlashCentreTimes[0];
    ASSERT_LE(flash, SceneStartTimes[kFirstOfShared + 1]) << "the first flash needs a camera";
    auto stills = Shots(*folder_, {quiet, flash - 500, flash, flash + 500}, 50);
    const Still& screen = stills[quiet];
    EXPECT_GT(screen.At(128, 70)[0], 150) << "red half on top";
    EXPECT_LT(screen.At(128, 70)[1], 40);
    EXPECT_GT(screen.At(128, 125)[1], 150) << "green half below";
    EXPECT_LT(screen.At(128, 125)[0], 40);
    ExpectNear(screen.At(kLeftOfScreenX, 96), {0, 0, 0}, 0, "hall beside the screen");

    ExpectNear(stills[flash - 500].At(kLeftOfScreenX, 96), {0, 0, 0}, 0, "500 ms before a flash");
    ExpectNear(stills[flash].At(kLeftOfScreenX, 96), {255, 255, 255}, 1, "flash centre");
    ExpectNear(stills[flash + 500].At(kLeftOfScreenX, 96), {0, 0, 0}, 0, "500 ms after a flash");
    ExpectNear(stills[flash].At(kLeftOfScreenX, kTopBarY), {0, 0, 0}, 0, "bar during a flash");
}

TEST_F(ShowStillsTest, TitleMasksTheFrameAndAddsItsPictureUprightAsItFadesIn) {
    // Title 0 covers x 69-186, y 58-133 here: (100, 70) lies in its top half, over the screen's
    // red half, (100, 120) in its bottom half, over the green half.
    const std::int64_t title = TitleCentreTimes[0];
    ASSERT_LE(title, SceneStartTimes[kFirstOfShared + 1]) << "the first title needs a camera";
    auto stills = Shots(*folder_, {title - 3000, title - 2500, title - 2000, title}, 50);
    const Rgb top = stills[title - 3000].At(100, 70);
    const Rgb bottom = stills[title - 3000].At(100, 120);
    EXPECT_GT(top[0], 150);
    EXPECT_LT(top[2], 10) << "no title yet 3000 ms before its centre";
    EXPECT_GT(bottom[1], 150);
    struct Case {
        std::int64_t ms;
        int blue;
    } cases[] = {{title - 2500, 50}, {title - 2000, 100}, {title, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ms) + " ms");
        const Rgb upper = stills[c.ms].At(100, 70);
        EXPECT_NEAR(upper[0], top[0] / 2, 10) << "the mask's grey top half halves the frame";
        EXPECT_NEAR(upper[2], c.blue, 12) << "the picture's blue top half is added";
        const Rgb lower = stills[c.ms].At(100, 120);
        EXPECT_NEAR(lower[1], bottom[1], 10) << "the mask's white bottom half keeps the frame";
        EXPECT_LT(lower[2], 12) << "the picture's black bottom half adds nothing";
    }
}

TEST_F(ShowStillsTest, SharedSequenceContinuesIntoTheNextRoutine) {
    const std::int64_t first = SceneStartTimes[kFirstOfShared] + 20;
    const std::int64_t second = SceneStartTimes[kFirstOfShared + 1] + 20;
    auto stills = Shots(*folder_, {first, second}, 50);
    EXPECT_GT(stills[first].At(128, 96)[1], 150)
        << "routine " << kFirstOfShared << " starts on frame 0 (green)";
    EXPECT_GT(stills[second].At(128, 96)[0], 150)
        << "routine " << kFirstOfShared + 1 << " goes on mid-sequence (red), not from frame 0";
}

TEST_F(ShowStillsTest, FinalScrollerMovesUpThePictureThenStandsStill) {
    // The band (rows 12 to 179) shows a window of the picture from its top edge down: the ramp
    // grows brighter down the band, and a row of the band brighter as the window moves down the
    // picture, as text rolling up the screen does. The ramp's row y is 4 * y bright, so the
    // picture 1/64 from its top is 256 * f - 2 bright (rows are filtered between their centres).
    const int scroller = FindRoutine(RoutineKind::kClosingScroller);
    const std::int64_t start = SceneStartTimes[scroller];
    const std::int64_t quarter = start + (kShowEndMs - start) / 4;
    const std::int64_t half = start + (kShowEndMs - start) / 2;
    const std::int64_t later = kShowEndMs + 14000;
    auto stills = Shots(*folder_, {quarter, half, kShowEndMs, later}, 10);
    constexpr int kBandTop = 12, kBandRows = 168;
    for (const std::int64_t t : {quarter, half}) {
        const ScrollWindow window = FinalScrollWindow(static_cast<float>(t - start));
        for (const int y : {20, 96, 170}) {
            const float f = (1.0f - window.top) +
                            (window.top - window.bottom) * (y - kBandTop + 0.5f) / kBandRows;
            const int expected = static_cast<int>(256.0f * f - 2.0f);
            ExpectNear(stills[t].At(128, y), {expected, expected, expected}, 10,
                       std::to_string(t) + " ms, row " + std::to_string(y));
        }
    }
    EXPECT_GT(stills[half].At(128, 96)[0], stills[quarter].At(128, 96)[0] + 40)
        << "the picture moves up the band";
    EXPECT_EQ(stills[kShowEndMs].rgb, stills[later].rgb) << "the scroll stops at the show's end";
}

// Every missing file is named once: no warning line comes twice. The data folder is there but
// empty (without it the show would not play).
TEST(ShowWithoutDataTest, EveryRoutineStillRunsAndTheMissingFilesAreNamedOnce) {
    const fs::path folder = MakeTempFolder("nodata");
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    fs::create_directory(folder / "data");
    const fs::path out = folder / "out";
    // A still a second into every routine.
    std::string times;
    for (const std::int32_t start : SceneStartTimes) {
        times += (times.empty() ? "" : ",") + std::to_string(start + 1000);
    }
    ChildProcess show((folder / "partyplace").string(),
                      {"--shot", times, "--out", out.string(), "--fps", "10", "--size", "64x48"},
                      {}, folder);
    ASSERT_EQ(show.Wait(std::chrono::seconds(300)), 0) << show.Output();
    int written = 0;
    for (const auto& entry : fs::directory_iterator(out))
        written += entry.path().extension() == ".png";
    EXPECT_EQ(written, kSceneRoutineCount);
    const std::string log = show.Output();
    for (const std::string named :
         {"data/2d/progress40.jpg", "data/scenes/partyplace.sgo", "cam_routes/00_creditsy",
          "morvik_000.jpg", "data/2d/scroll.jpg"}) {
        int times = 0;
        for (std::size_t at = log.find(named); at != std::string::npos;
             at = log.find(named, at + named.size())) {
            ++times;
        }
        EXPECT_EQ(times, 1) << named << " in:\n" << log.substr(0, 2000);
    }
    // Nobody sees an off-screen run's window, so it has no loading screen to read pictures for.
    for (const std::string unread : {"loader_back.jpg", "data/2d/prct"}) {
        EXPECT_EQ(log.find(unread), std::string::npos) << unread << " in:\n" << log.substr(0, 2000);
    }
    std::istringstream lines(log);
    std::set<std::string> warnings;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("warning: ", 0) == 0) {
            EXPECT_TRUE(warnings.insert(line).second) << "named again: " << line;
        }
    }
    EXPECT_FALSE(warnings.empty());
    fs::remove_all(folder);
}
