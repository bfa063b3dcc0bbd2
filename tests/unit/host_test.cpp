// Program path splitting, screen scale, option parsing, the display mode the switch takes, the
// window procedure's input state and the frames and music start of a capture.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "demo/demo_state.h"
#include "demo/timeline.h"
#include "host/fullscreen_window.h"
#include "host/host_state.h"
#include "host/options.h"
#include "host/split_module_path.h"
#include "host/capture/capture_plan.h"
#include "host/capture/video_capture.h"
#include "support/parse_command_line.h"

TEST(SplitModulePathTest, CutsAfterTheLastSeparatorOfEitherKind) {
    struct Case {
        std::string path, folder, fileName;
    } cases[] = {
        {"/opt/show/partyplace", "/opt/show/", "partyplace"},
        {"C:\\show\\partyplace.exe", "C:\\show\\", "partyplace.exe"},
        {"/mixed\\dir/x", "/mixed\\dir/", "x"},
        {"partyplace", "", "partyplace"},
        {"/", "/", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        std::string folder = "old", fileName = "old";
        SplitModulePath(path, folder, fileName);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(fileName, c.fileName) << c.path;
        if (!c.folder.empty()) EXPECT_EQ(path, c.folder) << c.path;
    }
}

TEST(ScreenScaleTest, MapsTheAuthoredLayoutOntoTheMode) {
    struct Case {
        int width, height;
        float sx, sy;
    } cases[] = {
        {1024, 768, 1.0f, 1.0f},
        {800, 600, 0.78125f, 0.78125f},
        {1280, 1024, 1.25f, 1.3333334f},
    };
    ResetDemoState();
    for (const Case& c : cases) {
        Demo.DisplayMode = platform::VideoMode{c.width, c.height, 32, 60};
        ComputeScreenScale();
        EXPECT_EQ(Demo.ScreenScale.sx, c.sx) << c.width;
        EXPECT_EQ(Demo.ScreenScale.sy, c.sy) << c.height;
    }
}

TEST(ModeOptionTest, AcceptsTheFourFormsAndRejectsOthers) {
    // Left out, depth and refresh rate are "any" (0), not a guess the display may not have.
    struct Case {
        const char* text;
        int width, height, bitsPerPixel, refreshRate;
    } cases[] = {
        {"1024x768", 1024, 768, 0, 0},
        {"1280x1024x16@75", 1280, 1024, 16, 75},
        {"800x600@60", 800, 600, 0, 60},
        {"800x600x24", 800, 600, 24, 0},
    };
    for (const Case& c : cases) {
        const auto mode = ParseModeOption(c.text);
        ASSERT_TRUE(mode) << c.text;
        EXPECT_EQ(mode->width, c.width) << c.text;
        EXPECT_EQ(mode->height, c.height) << c.text;
        EXPECT_EQ(mode->bitsPerPixel, c.bitsPerPixel) << c.text;
        EXPECT_EQ(mode->refreshRate, c.refreshRate) << c.text;
    }
    for (const char* bad : {"", "1024", "1024x", "x768", "1024*768", "10x10", "1024x768@",
                            "-800x600", "800x600 ", "99999999x600"}) {
        EXPECT_FALSE(ParseModeOption(bad)) << bad;
    }
}

// The display mode the switch takes for the one chosen: exact where both sides give a value.
TEST(MatchDisplayModeTest, TakesExactlyTheChosenModeOrNone) {
    using platform::VideoMode;
    const std::vector<VideoMode> desktop = {
        {1024, 768, 16, 60}, {1024, 768, 24, 60}, {1024, 768, 24, 85}, {1024, 768, 32, 75},
        {800, 600, 24, 60},  {640, 480, 24, 0},   {640, 480, 16, 0},   {1280, 1024, 0, 60},
    };
    struct Case {
        const char* fault;  // what a wrong answer would mean
        VideoMode wanted;
        std::optional<VideoMode> expected;
    } cases[] = {
        {"exact mode not taken", {1024, 768, 24, 85}, VideoMode{1024, 768, 24, 85}},
        {"closest refresh taken instead", {1024, 768, 24, 75}, std::nullopt},
        {"depth ignored", {800, 600, 16, 60}, std::nullopt},
        {"another size taken", {800, 601, 24, 60}, std::nullopt},
        {"size alone not the best depth, then rate",
         {1024, 768, 0, 0},
         VideoMode{1024, 768, 32, 75}},
        {"any rate not the best of the depth", {1024, 768, 24, 0}, VideoMode{1024, 768, 24, 85}},
        {"any depth not the best at the rate", {1024, 768, 0, 60}, VideoMode{1024, 768, 24, 60}},
        {"unreported refresh rate rules a mode out",
         {640, 480, 16, 75},
         VideoMode{640, 480, 16, 0}},
        {"unreported depth rules a mode out", {1280, 1024, 24, 60}, VideoMode{1280, 1024, 0, 60}},
        {"a mode appears from nowhere", {1600, 1200, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<VideoMode> got = MatchDisplayMode(desktop, c.wanted);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.fault;
        if (!got) continue;
        EXPECT_EQ(got->width, c.expected->width) << c.fault;
        EXPECT_EQ(got->height, c.expected->height) << c.fault;
        EXPECT_EQ(got->bitsPerPixel, c.expected->bitsPerPixel) << c.fault;
        EXPECT_EQ(got->refreshRate, c.expected->refreshRate) << c.fault;
    }
    EXPECT_FALSE(MatchDisplayMode({}, {640, 480, 0, 0})) << "an empty list offers nothing";
}

TEST(MainWindowProcTest, KeepsActivityAndKeyStates) {
    using platform::Event;
    using platform::EventKind;
    ResetHostState();

    MainWindowProc(Event{EventKind::Minimised});
    EXPECT_EQ(Host.WindowActive, 0);
    MainWindowProc(Event{EventKind::Restored});
    EXPECT_EQ(Host.WindowActive, 1);

    // Other keys leave the Escape latch alone.
    Event key{EventKind::KeyDown};
    key.key = 'a';
    MainWindowProc(key);
    key.kind = EventKind::KeyUp;
    MainWindowProc(key);
    EXPECT_FALSE(Host.EscapePressed);

    // A tap: the state follows press and release, the latch keeps the press.
    key.kind = EventKind::KeyDown;
    key.key = 27;
    MainWindowProc(key);
    EXPECT_EQ(Host.KeyStates[27], 1);
    key.kind = EventKind::KeyUp;
    MainWindowProc(key);
    EXPECT_EQ(Host.KeyStates[27], 0);
    EXPECT_TRUE(Host.EscapePressed);
    Host.EscapePressed = false;
    // A release alone (the press was before the window existed) is no press.
    MainWindowProc(key);
    EXPECT_FALSE(Host.EscapePressed);

    // Codes of 256 and above (SDL's non-character keys) are ignored, never written.
    for (int code : {256, 1 << 30, -1}) {
        key.kind = EventKind::KeyDown;
        key.key = code;
        MainWindowProc(key);
    }
    for (int k = 0; k < 256; ++k) EXPECT_EQ(Host.KeyStates[k], 0) << k;

    // What a size event does to GL is checked in the GL tests (ViewportTest).
    EXPECT_FALSE(Host.QuitPosted);
    MainWindowProc(Event{EventKind::CloseRequest});
    EXPECT_TRUE(Host.QuitPosted);
    ResetHostState();
}

TEST(SceneDispatchTest, StartTimesAreExclusiveLowerBounds) {
    struct Case {
        float nowMs;
        int routine;
    };
    // Before the show, and long after the last start.
    std::vector<Case> cases = {{-5.0f, -1}, {10'000'000.0f, kSceneRoutineCount - 1}};
    // At a start of the table the routine before still runs; from the next float on, the
    // routine itself, up to and including the next start.
    for (int i = 0; i < kSceneRoutineCount; ++i) {
        const float start = static_cast<float>(SceneStartTimes[i]);
        cases.push_back({start, i - 1});
        cases.push_back({std::nextafter(start, INFINITY), i});
        cases.push_back({start + 1.0f, i});
        if (i + 1 < kSceneRoutineCount) {
            const float next = static_cast<float>(SceneStartTimes[i + 1]);
            cases.push_back({std::nextafter(next, -INFINITY), i});
        }
    }
    for (const Case& c : cases) EXPECT_EQ(FindSceneRoutine(c.nowMs), c.routine) << c.nowMs;
}

TEST(CapturePlanTest, WritesTheFramesFromFromToTo) {
    // The frames whose exact times lie in [from, to): the first at or after from, the last
    // before to.
    struct Case {
        std::int64_t fromMs, toMs;
        FrameRate rate;
        std::int64_t firstFrame, frameCount;
    } cases[] = {
        {0, 308000, {60, 1}, 0, 18480},
        {54000, 56000, {30, 1}, 1620, 60},
        {1, 1000, {24, 1}, 1, 23},  // frame 24 shows 1000 ms, the end: not in the video
        {10, 4000, {60, 1}, 1, 239},
        {5000, 4000, {30, 1}, 150, 0},
        // 308 s of 1001/60000 s frames: 18461.54, so frames 0 to 18461 (307992.2 ms).
        {0, 308000, {60000, 1001}, 0, 18462},
        {0, 308000, {30000, 1001}, 0, 9231},
        {0, 308000, {24000, 1001}, 0, 7385},
        // 54000 ms lies between frames 3236 (53987.3 ms) and 3237 (54004.0), 60000 ms between
        // 3596 (59993.3) and 3597 (60010.0).
        {54000, 60000, {60000, 1001}, 3237, 360},
        {1001, 2002, {60000, 1001}, 60, 60},  // both ends on a frame exactly
        {0, 1000, {25, 2}, 0, 13},            // 12.5 fps: frames 0 to 12 (960 ms)
    };
    for (const Case& c : cases) {
        CaptureSettings settings;
        settings.frames.rate = c.rate;
        settings.fromMs = c.fromMs;
        settings.toMs = c.toMs;
        const CapturePlan plan = PlanCapture(settings);
        EXPECT_EQ(plan.firstFrame, c.firstFrame) << c.fromMs << " at " << c.rate.Text() << " fps";
        EXPECT_EQ(plan.frameCount, c.frameCount)
            << c.fromMs << "-" << c.toMs << " at " << c.rate.Text();
    }
}

TEST(CapturePlanTest, PartsCoverThePlanInOrderWithoutGapOrOverlap) {
    struct Case {
        CapturePlan plan;
        int jobs;
        std::vector<std::int64_t> sizes;  // of the parts, in order
    } cases[] = {
        {{0, 18480}, 1, {18480}}, {{0, 18480}, 2, {9240, 9240}},  {{1620, 60}, 4, {15, 15, 15, 15}},
        {{7, 10}, 3, {3, 3, 4}},  {{100, 5}, 8, {1, 1, 1, 1, 1}},  // never an empty part
        {{0, 1}, 2, {1}},
    };
    for (const Case& c : cases) {
        const std::vector<CapturePlan> parts = SplitCapture(c.plan, c.jobs);
        std::vector<std::int64_t> sizes;
        std::int64_t next = c.plan.firstFrame;
        for (const CapturePlan& part : parts) {
            EXPECT_EQ(part.firstFrame, next) << c.jobs << " jobs: a gap or an overlap";
            next = part.firstFrame + part.frameCount;
            sizes.push_back(part.frameCount);
        }
        EXPECT_EQ(next, c.plan.firstFrame + c.plan.frameCount) << c.jobs << " jobs";
        EXPECT_EQ(sizes, c.sizes) << c.plan.frameCount << " frames in " << c.jobs << " jobs";
    }
}

TEST(CapturePlanTest, DefaultJobsAreTheCoresWhenEveryPartIsLongEnough) {
    struct Case {
        std::int64_t frameCount;
        FrameRate rate;
        int cores, jobs;
    } cases[] = {
        {18480, {60, 1}, 1, 1},  // one core: one process
        {18480, {60, 1}, 2, 2},
        {18480, {60, 1}, 8, 8},                         // the whole show: every core
        {18480, {60, 1}, 64, 15},                       // no part shorter than kMinPartSeconds
        {2 * kMinPartSeconds * 60 - 1, {60, 1}, 4, 1},  // just short of two long-enough parts
        {2 * kMinPartSeconds * 60, {60, 1}, 4, 2},
        {120, {60, 1}, 8, 1},  // two seconds: loading would dominate
        {100, {30, 1}, 0, 1},  // the core count unknown
        // 20 s at 60000/1001 is 1198.8 frames: 2397 frames are just short of two long-enough
        // parts, 2398 are two.
        {2397, {60000, 1001}, 4, 1},
        {2398, {60000, 1001}, 4, 2},
        {18462, {60000, 1001}, 64, 15},  // the whole show
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultCaptureJobs(c.frameCount, c.rate, c.cores), c.jobs)
            << c.frameCount << " frames at " << c.rate.Text() << " fps on " << c.cores << " cores";
    }
}

TEST(CaptureOptionsTest, JobsQualityAndPartRunsAreCheckedAndKept) {
    struct Case {
        std::vector<std::string> args;
        std::optional<int> status;  // nothing: parsed, the show would run
        int jobs, crf;
        std::int64_t partFirst, partCount;
    } cases[] = {
        {{}, std::nullopt, 0, 18, -1, 0},
        {{"--jobs", "3", "--crf", "1"}, std::nullopt, 3, 1, -1, 0},
        {{"--crf", "0"}, 2, 0, 18, -1, 0},  // not lossless as players decode it: FILE.mkv is
        {{"--jobs", "0"}, 2, 0, 18, -1, 0},
        {{"--crf", "52"}, 2, 0, 18, -1, 0},
        {{"--part-frames", "1620,15", "--part-status", "/tmp/s"}, std::nullopt, 0, 18, 1620, 15},
        {{"--part-frames", "1620", "--part-status", "/tmp/s"}, 2, 0, 18, -1, 0},
        {{"--part-frames", "1620,15"}, 2, 0, 18, -1, 0},  // a part run always reports its status
    };
    for (const Case& c : cases) {
        std::vector<std::string> words{"--capture", "/tmp/x.mp4"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        Options options;
        const std::string line = ::testing::PrintToString(c.args);
        EXPECT_EQ(ParseCommandLine(words, options).status, c.status) << line;
        if (c.status) continue;
        EXPECT_EQ(options.jobs, c.jobs) << line;
        EXPECT_EQ(options.crf, c.crf) << line;
        EXPECT_EQ(options.partFirstFrame, c.partFirst) << line;
        EXPECT_EQ(options.partFrameCount, c.partCount) << line;
    }
}

TEST(CapturePlanTest, MusicStartsAtItsExactShowTimeFromTheFirstFrame) {
    // kMusicStartMs (3000) against the first frame's exact time; the old placement on the first
    // frame at or after the start put it on a frame, a whole frame late where the float clock
    // fell short of 3000 ms.
    static_assert(kMusicStartMs == 3000, "the cases below are worked out for a start at 3 s");
    struct Case {
        std::int64_t firstFrame;
        FrameRate rate;
        double offsetSeconds;
    } cases[] = {
        {0, {60, 1}, 3.0},                     // the video starts with the show
        {0, {60000, 1001}, 3.0},               // wherever the frames fall
        {30, {30, 1}, 2.0},                    // the video starts before the music
        {1620, {30, 1}, -51.0},                // the music is cut in
        {179, {60000, 1001}, 821.0 / 60000},   // frame 179 at 2986.3 ms: 13.7 ms before it
        {180, {60000, 1001}, -180.0 / 60000},  // frame 180 at 3003.0 ms: 3 ms into it
        {72, {24000, 1001}, -72.0 / 24000},    // frame 72 at 3003.0 ms
        {37, {25, 2}, 0.04},                   // 12.5 fps, frame 37 at 2960 ms
        {18461, {60000, 1001}, (180000.0 - 18461 * 1001) / 60000},  // the show's last frame
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(MusicOffsetSeconds(c.firstFrame, c.rate), c.offsetSeconds)
            << "from frame " << c.firstFrame << " at " << c.rate.Text();
    }
}

TEST(PictureOptionsTest, SupersampleAndMotionBlurOnlyForStillsAndCapturesWithinTheirRanges) {
    struct Case {
        std::vector<std::string> args;
        std::optional<int> status;  // nothing: parsed, the show would run
        int supersample, motionBlur;
        double shutter;
        const char* named = "";  // what a refusal names
    } cases[] = {
        {{"--shot", "100"}, std::nullopt, 1, 1, 0.5},
        {{"--capture", "/tmp/x.mp4", "--supersample", "4"}, std::nullopt, 4, 1, 0.5},
        {{"--shot", "100", "--motion-blur", "16", "--shutter", "0.25"}, std::nullopt, 1, 16, 0.25},
        {{"--capture", "/tmp/x.mp4", "--supersample", "2", "--motion-blur", "3"},
         std::nullopt,
         2,
         3,
         0.5},
        {{"--supersample", "2"}, 2, 1, 1, 0.5, "--shot and --capture"},  // the real-time show
        {{"--motion-blur", "2", "--windowed"}, 2, 1, 1, 0.5, "--shot and --capture"},
        {{"--bench", "--supersample", "2"}, 2, 1, 1, 0.5, "--shot and --capture"},
        {{"--shot", "100", "--supersample", "5"}, 2, 1, 1, 0.5, "--supersample"},
        {{"--shot", "100", "--motion-blur", "17"}, 2, 1, 1, 0.5, "--motion-blur"},
        {{"--shot", "100", "--motion-blur", "2", "--shutter", "1.5"}, 2, 1, 1, 0.5, "--shutter"},
        // A shutter with nothing to blur.
        {{"--shot", "100", "--shutter", "0.5"}, 2, 1, 1, 0.5, "--shutter needs --motion-blur"},
    };
    for (const Case& c : cases) {
        Options options;
        const std::string line = ::testing::PrintToString(c.args);
        const ParsedCommandLine parsed = ParseCommandLine(c.args, options);
        const std::string& said = parsed.said;
        EXPECT_EQ(parsed.status, c.status) << line;
        if (c.status) {
            EXPECT_NE(said.find(c.named), std::string::npos) << line << ": " << said;
            continue;
        }
        EXPECT_EQ(options.supersample, c.supersample) << line;
        EXPECT_EQ(options.motionBlur, c.motionBlur) << line;
        EXPECT_EQ(options.shutter, c.shutter) << line;
    }
}
