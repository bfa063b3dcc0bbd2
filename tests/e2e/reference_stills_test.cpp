// The whole picture of the show over time, against reference stills committed with the project
// (tests/reference_stills/, made by scripts/update-reference-stills): the real program renders
// stills of the forged data at show times taken from the show's table and the forged camera
// routes, and each must match its reference within what the software renderer's rounding
// leaves. The other still tests say what is wrong; this one says that something is. On a
// failure the rendered still, the reference and a difference picture are written beside the
// test's output, named by show time and routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assets/image_buffer.h"
#include "assets/picture_writer.h"
#include "demo/show_timeline.h"
#include "demo/timeline.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

// 16:10, so that the two axes of the 1024x768 layout scale differently (a width used for a height
// shows), and small enough that the set stays a few MB.
constexpr int kWidth = 320;
constexpr int kHeight = 200;

const fs::path kReferences = fs::path(PARTYPLACE_SOURCE_DIR) / "tests/reference_stills";
const fs::path kData = PARTYPLACE_DATA_DIR;
const fs::path kFailures = fs::path(PARTYPLACE_DATA_DIR).parent_path() / "reference_still_failures";

// The show time of each still and why it was chosen.
struct StillTime {
    std::int64_t ms;
    std::string why;
};

// The show times at which a camera of the route takes over, from the forged route's text file
// (a count, then one "name startMs" line per camera), as times of the show.
std::vector<std::int64_t> CameraStarts(int routine) {
    std::ifstream text(kData / "cam_routes" / CameraRouteNames[ShowRoutines[routine].cameraRoute] /
                       "cameras_time.cfg");
    int count = 0;
    text >> count;
    std::vector<std::int64_t> starts;
    std::string name;
    for (std::int64_t startMs = 0; count-- > 0 && text >> name >> startMs;) {
        starts.push_back(SceneStartTimes[routine] + startMs);
    }
    return starts;
}

constexpr std::int64_t kFps = 60;  // --shot's default

// The show time of the frame on which a beat window's first beat fires: the first frame inside
// the window starts adding up the frames' steps, and the beat fires on the frame that takes the
// sum past the period. A still at that time is the first frame at or after it (times floored).
std::int64_t FirstBeatMs(const BeatWindow& window) {
    std::int64_t frame = static_cast<std::int64_t>(window.afterMs) * kFps / 1000 + 1;
    for (double sumMs = 1000.0 / kFps; sumMs <= kBeatPeriodMs; sumMs += 1000.0 / kFps) ++frame;
    return frame * 1000 / kFps;
}

// Every routine, every camera of every route halfway through its time (so the sequences on the
// big screen and the scrolling texts are seen at many frames and positions), the opening's fade,
// every flash and title at its peak, one title fading, a beat in every beat window, and the
// closing scroll moving and stood still.
std::vector<StillTime> ReferenceTimes() {
    std::vector<StillTime> times = {{500, "opening, early in its fade"},
                                    {2500, "opening, late in its fade"}};
    for (int routine = 0; routine < kSceneRoutineCount; ++routine) {
        if (ShowRoutines[routine].cameraRoute == kNone) continue;
        std::vector<std::int64_t> starts = CameraStarts(routine);
        EXPECT_FALSE(starts.empty()) << "no cameras in the route of routine " << routine;
        starts.push_back(SceneStartTimes[routine] + RoutineLengthMs(routine));
        for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
            times.push_back({(starts[i] + starts[i + 1]) / 2, "routine " + std::to_string(routine) +
                                                                  ", camera " + std::to_string(i) +
                                                                  " halfway"});
        }
    }
    for (int i = 0; i < kFlashCount; ++i) {
        times.push_back(
            {FlashCentreTimes[i] + 100, "flash " + std::to_string(i) + " near its peak"});
    }
    for (int i = 0; i < kTitleCount; ++i) {
        times.push_back({TitleCentreTimes[i], "title " + std::to_string(i) + " at its centre"});
    }
    times.push_back({TitleCentreTimes[0] - kTitleHalfMs + kTitleFadeMs / 2, "title 0 fading in"});
    for (int i = 0; i < kBeatWindowCount; ++i) {
        times.push_back({FirstBeatMs(BeatWindows[i]),
                         "beat window " + std::to_string(i) + ", the frame of its first beat"});
    }
    const std::int64_t scroller = SceneStartTimes[kSceneRoutineCount - 1];
    for (const int percent : {10, 50, 90}) {
        times.push_back({scroller + kFinalScrollMs * percent / 100,
                         "closing scroll " + std::to_string(percent) + "% through"});
    }
    times.push_back({kShowEndMs + 1000, "closing scroll stood still"});
    std::sort(times.begin(), times.end(),
              [](const StillTime& a, const StillTime& b) { return a.ms < b.ms; });
    return times;
}

std::string StillName(std::int64_t ms) { return "shot_" + std::to_string(ms) + ".png"; }

// Renders the stills into folder with the build's program and data; false when it failed.
bool RenderStills(const std::vector<StillTime>& times, const fs::path& folder,
                  std::string& output) {
    std::string list;
    for (const StillTime& t : times) list += (list.empty() ? "" : ",") + std::to_string(t.ms);
    ChildProcess show(PARTYPLACE_BINARY,
                      {"--shot", list, "--out", folder.string(), "--size",
                       std::to_string(kWidth) + "x" + std::to_string(kHeight)},
                      {}, folder);
    const int status = show.Wait(std::chrono::seconds(600));
    output = show.Output();
    return status == 0;
}

// How two stills differ: the largest difference of a channel, and the pixels where any channel
// differs by more than the tolerance.
struct Difference {
    int largest = 0;
    int pixelsBeyond = 0;
    std::vector<std::uint8_t> picture;  // per pixel the channels' differences, scaled up 8 times
};

Difference Compare(const DecodedPicture& rendered, const DecodedPicture& reference,
                   int channelTolerance) {
    Difference difference;
    difference.picture.resize(rendered.bytes.size());
    for (std::size_t i = 0; i < rendered.bytes.size(); i += 3) {
        int pixelLargest = 0;
        for (std::size_t c = i; c < i + 3; ++c) {
            const int d = std::abs(rendered.bytes[c] - reference.bytes[c]);
            pixelLargest = std::max(pixelLargest, d);
            difference.picture[c] = static_cast<std::uint8_t>(std::min(255, d * 8));
        }
        difference.largest = std::max(difference.largest, pixelLargest);
        difference.pixelsBeyond += pixelLargest > channelTolerance;
    }
    return difference;
}

// The bound: on this Debian release (Mesa 22.3's llvmpipe) two clean runs give the same bytes, and
// so do runs without a display (EGL instead of GLX), with llvmpipe's vectors narrowed to 128 bits
// (LP_NATIVE_VECTOR_WIDTH, as on a machine without AVX) and on one thread (LP_NUM_THREADS=1): the
// largest difference seen is 0. The bound is one step of rounding in any channel, and no more.
constexpr int kChannelTolerance = 1;
constexpr int kPixelsBeyondTolerance = 0;

TEST(ReferenceStillsTest, ShowMatchesItsReferenceStills) {
    if (!fs::exists(kData / "scenes" / SceneFileNames[kPartyPlace])) {
        GTEST_SKIP() << "no forged data in " << kData;
    }
    const std::vector<StillTime> times = ReferenceTimes();
    const char* update = std::getenv("PARTYPLACE_UPDATE_REFERENCE_STILLS");
    const fs::path folder = update ? fs::path(update) : MakeTempFolder("reference_stills");
    fs::create_directories(folder);
    std::string output;
    ASSERT_TRUE(RenderStills(times, folder, output)) << output;
    if (update) {
        std::cout << "rendered " << times.size() << " stills into " << folder << "\n";
        return;
    }
    std::set<std::string> expected;
    int failed = 0;
    for (const StillTime& t : times) {
        expected.insert(StillName(t.ms));
        const std::string what = "show time " + std::to_string(t.ms) + " ms, routine " +
                                 std::to_string(FindSceneRoutine(static_cast<float>(t.ms))) + " (" +
                                 t.why + ")";
        const fs::path referencePath = kReferences / StillName(t.ms);
        const auto reference = DecodePicture(referencePath.c_str());
        const auto rendered = DecodePicture((folder / StillName(t.ms)).c_str());
        ASSERT_TRUE(rendered) << what << ": not rendered\n" << output;
        if (!reference || reference->width != kWidth || reference->height != kHeight) {
            ADD_FAILURE() << what << ": no reference still " << referencePath << " of " << kWidth
                          << "x" << kHeight << " (scripts/update-reference-stills makes the set)";
            ++failed;
            continue;
        }
        const Difference difference = Compare(*rendered, *reference, kChannelTolerance);
        if (difference.pixelsBeyond <= kPixelsBeyondTolerance) continue;
        ++failed;
        fs::create_directories(kFailures);
        const std::string stem = (kFailures / std::to_string(t.ms)).string();
        fs::copy_file(folder / StillName(t.ms), stem + "_rendered.png",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(referencePath, stem + "_reference.png", fs::copy_options::overwrite_existing);
        SavePicture(stem + "_difference.png", difference.picture, kWidth, kHeight);
        ADD_FAILURE() << what << ": " << difference.pixelsBeyond << " pixels differ by more than "
                      << kChannelTolerance << " (largest " << difference.largest << "); see "
                      << stem << "_{rendered,reference,difference}.png";
    }
    // A reference nobody renders any more is a time that left the table: regenerate the set.
    for (const fs::directory_entry& file : fs::directory_iterator(kReferences)) {
        EXPECT_TRUE(expected.count(file.path().filename().string()))
            << "reference still " << file.path() << " belongs to no show time of the test";
    }
    if (failed == 0) fs::remove_all(folder);
}

}  // namespace
