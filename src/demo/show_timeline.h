// The show's timeline as one table: when each of the eleven routines starts and what it shows
// (camera route, own scene, big-screen content), the flashes, titles and beat windows laid over
// them, and where the hall's big screen stands. The show plays it; the forge makes its content to
// fit it (each camera route and scene as long as the routines that use it, the music's offset,
// beat, accents and grooves); the tests check both against it. So a start time is changed here
// and nowhere else: everything that follows from it is computed below or by its readers.
// Header only, without GL, for the forge and the tests as much as for the show. Times are
// milliseconds of show time (0 when loading ends) unless a name says otherwise.
#pragma once

#include <array>
#include <cstdint>

// What a routine draws; each kind is one routine function of the show (demo/scene_routines.cpp).
enum class RoutineKind : std::uint8_t {
    kOpeningPicture,   // 2D: the opening picture, brightening to white over the routine's length
    kHallIntro,        // the hall, the welcome picture on the big screen; starts the music
    kHallSequence,     // the hall, a picture sequence on the big screen
    kHallTexts,        // the hall, the text picture scrolling down the big screen over its length
    kClosingScroller,  // 2D: the closing scroll, moving until kShowEndMs, then standing still
};

// The six scenes, in the order they load; the hall (party place) is drawn by every hall routine,
// the others each by the routine that names it. Files below data/scenes/.
enum SceneIndex {
    kPartyPlace,
    kCreditsScene,
    kChairsScene,
    kOrganScene,
    kLegScene,
    kToiletScene,
    kSceneCount
};
inline constexpr std::array<const char*, kSceneCount> SceneFileNames = {
    "partyplace.sgo", "00_creditsy.sgo", "02_krzesla.sgo",
    "04_organki.sgo", "05_noooga.sgo",   "07_kibel.sgo"};

// The nine camera routes, in the order they load; each is played by one hall routine. Folders
// below data/cam_routes/.
enum CameraRouteIndex {
    kCreditsRoute,
    kMorvikRoute,
    kChairsRoute,
    kZelbraRoute,
    kOrganRoute,
    kLegRoute,
    kVexoRoute,
    kToiletRoute,
    kTextsRoute,
    kCameraRouteCount
};
inline constexpr std::array<const char*, kCameraRouteCount> CameraRouteNames = {
    "00_creditsy", "01_morvik", "02_krzesla", "03_zelbra",      "04_organki",
    "05_noooga",   "06_vexo",   "07_kibel",   "08_nasze_teksty"};

// The four picture sequences of the big screen, in the order they load: frames
// data/image_anims/<name>/<name>_000.jpg to _<frameCount - 1>.jpg. Two routines that show the
// same sequence share it: the second goes on where the first left it.
enum SequenceIndex { kMorvik, kZelbra, kVexo, kPlimb, kSequenceCount };
struct ScreenSequenceRow {
    const char* name;
    std::int32_t frameCount;
};
inline constexpr std::array<ScreenSequenceRow, kSequenceCount> ScreenSequenceRows = {{
    {"morvik", 87},
    {"zelbra", 117},
    {"vexo", 115},
    {"plimb", 121},
}};

// Every frame of the four sequences: one step of the loading screen each.
constexpr std::int32_t SequenceFrameTotal() {
    std::int32_t total = 0;
    for (const ScreenSequenceRow& row : ScreenSequenceRows) total += row.frameCount;
    return total;
}

inline constexpr int kNone = -1;  // no route, no own scene or no sequence

// One routine of the timeline. It runs while its start < now <= the next routine's start.
struct RoutineRow {
    std::int32_t startMs;
    RoutineKind kind;
    int cameraRoute;  // CameraRouteIndex of a hall routine, kNone for the 2D ones
    int ownScene;     // SceneIndex drawn with the hall (before it), kNone when alone
    int sequence;     // SequenceIndex on the big screen of a kHallSequence routine, else kNone
};

constexpr int kSceneRoutineCount = 11;
// clang-format off
inline constexpr std::array<RoutineRow, kSceneRoutineCount> ShowRoutines = {{
    // start   kind                           camera route   own scene      sequence
    {0,       RoutineKind::kOpeningPicture,  kNone,         kNone,         kNone},
    {3000,    RoutineKind::kHallIntro,       kCreditsRoute, kCreditsScene, kNone},
    {55000,   RoutineKind::kHallSequence,    kMorvikRoute,  kNone,         kMorvik},
    {63000,   RoutineKind::kHallSequence,    kChairsRoute,  kChairsScene,  kMorvik},
    {87000,   RoutineKind::kHallSequence,    kZelbraRoute,  kNone,         kZelbra},
    {97000,   RoutineKind::kHallSequence,    kOrganRoute,   kOrganScene,   kZelbra},
    {137000,  RoutineKind::kHallSequence,    kLegRoute,     kLegScene,     kPlimb},
    {157000,  RoutineKind::kHallSequence,    kVexoRoute,    kNone,         kVexo},
    {167000,  RoutineKind::kHallSequence,    kToiletRoute,  kToiletScene,  kVexo},
    {191000,  RoutineKind::kHallTexts,       kTextsRoute,   kNone,         kNone},
    {236000,  RoutineKind::kClosingScroller, kNone,         kNone,         kNone},
}};
// clang-format on

// The last routine runs until the user quits; its closing scroll moves until this time and then
// stands still, and the music must last at least this long.
inline constexpr std::int32_t kShowEndMs = 306000;

constexpr std::array<std::int32_t, kSceneRoutineCount> RoutineStartTimes() {
    std::array<std::int32_t, kSceneRoutineCount> starts{};
    for (int i = 0; i < kSceneRoutineCount; ++i) starts[i] = ShowRoutines[i].startMs;
    return starts;
}
inline constexpr std::array<std::int32_t, kSceneRoutineCount> SceneStartTimes = RoutineStartTimes();

// From a routine's start to the next one's; the last routine's runs to kShowEndMs.
constexpr std::int32_t RoutineLengthMs(int routine) {
    return (routine + 1 < kSceneRoutineCount ? SceneStartTimes[routine + 1] : kShowEndMs) -
           SceneStartTimes[routine];
}

constexpr bool IsHallRoutine(RoutineKind kind) {
    return kind == RoutineKind::kHallIntro || kind == RoutineKind::kHallSequence ||
           kind == RoutineKind::kHallTexts;
}

// The first routine of a kind, or kNone.
constexpr int FindRoutine(RoutineKind kind) {
    for (int i = 0; i < kSceneRoutineCount; ++i) {
        if (ShowRoutines[i].kind == kind) return i;
    }
    return kNone;
}

// The routine that plays a camera route, or kNone.
constexpr int RoutineOfRoute(int route) {
    for (int i = 0; i < kSceneRoutineCount; ++i) {
        if (ShowRoutines[i].cameraRoute == route) return i;
    }
    return kNone;
}

// How long a scene must animate: the longest routine that draws it (0 when none does).
constexpr std::int32_t SceneLengthMs(int scene) {
    std::int32_t longest = 0;
    for (int i = 0; i < kSceneRoutineCount; ++i) {
        const bool draws = scene == kPartyPlace ? IsHallRoutine(ShowRoutines[i].kind)
                                                : ShowRoutines[i].ownScene == scene;
        if (draws && RoutineLengthMs(i) > longest) longest = RoutineLengthMs(i);
    }
    return longest;
}

// The music starts on the first frame of the intro routine: music time 0 is this show time.
inline constexpr std::int32_t kMusicStartMs = SceneStartTimes[FindRoutine(RoutineKind::kHallIntro)];

// The length of the routine whose picture moves over it: the opening fade, the big screen's
// scrolling texts and the closing scroll.
inline constexpr std::int32_t kOpeningFadeMs =
    RoutineLengthMs(FindRoutine(RoutineKind::kOpeningPicture));
inline constexpr std::int32_t kBigScreenScrollMs =
    RoutineLengthMs(FindRoutine(RoutineKind::kHallTexts));
inline constexpr std::int32_t kFinalScrollMs =
    RoutineLengthMs(FindRoutine(RoutineKind::kClosingScroller));

// Timed white flashes, each over kFlashHalfMs on either side of its centre. Eight centres are the
// starts of routines 2 to 9, so those routines begin at the peak of a flash.
constexpr int kFlashCount = 14;
inline constexpr std::int32_t kFlashHalfMs = 500;
// clang-format off
inline constexpr std::array<std::int32_t, kFlashCount> FlashCentreTimes = {
    10480, 18400,
    SceneStartTimes[2], SceneStartTimes[3],
    67204, 69102, 78680, 80488,
    SceneStartTimes[4], SceneStartTimes[5], SceneStartTimes[6], SceneStartTimes[7],
    SceneStartTimes[8], SceneStartTimes[9]};
// clang-format on

// Titles: each shows kTitleHalfMs on either side of its centre (its mask at full strength all
// along), its picture fading in and out over kTitleFadeMs. Title 0 is the show's title, 1 to 4
// the credit lines.
constexpr int kTitleCount = 5;
inline constexpr std::int32_t kTitleHalfMs = 3000;
inline constexpr std::int32_t kTitleFadeMs = 2000;
inline constexpr std::array<std::int32_t, kTitleCount> TitleCentreTimes = {15000, 70000, 101000,
                                                                           141000, 171000};
// A title's rectangle (x1, y1)-(x2, y2): authored in pixels of a 1024x768 screen; the show
// rescales a copy to the display mode (Demo.TitleRects), the forge draws each title's pictures
// for its rectangle's size.
struct TitleRect {
    std::int32_t x1, y1, x2, y2;
};
inline constexpr std::array<TitleRect, kTitleCount> kAuthoredTitleRects = {{
    {278, 233, 746, 534},
    {200, 100, 836, 155},
    {100, 300, 886, 356},
    {50, 500, 686, 555},
    {300, 300, 768, 354},
}};

// Beat flashes fire about every kBeatPeriodMs inside these windows; the music's grooves fill the
// same windows on a beat of the same period.
constexpr int kBeatWindowCount = 6;
inline constexpr std::int32_t kBeatPeriodMs = 370;
struct BeatWindow {
    float afterMs;  // the window is open strictly between these two show times
    float beforeMs;
};
inline constexpr std::array<BeatWindow, kBeatWindowCount> BeatWindows = {{
    {44500.0f, 58000.0f},
    {60424.0f, 66600.0f},
    {84700.0f, 109000.0f},
    {115200.0f, 162500.0f},
    {169800.0f, 205000.0f},
    {206200.0f, 237200.0f},
}};

// The hall's big screen: a quad in the hall's own units (before the show's 0.01 scale), facing
// +z, with corners (left, top), (right, top), (right, bottom), (left, bottom) at depth z. The
// show draws the screen's content on it; the forge builds the hall's screen frame around it and
// aims cameras at it.
struct BigScreenRect {
    float left, right, bottom, top, z;
};
inline constexpr BigScreenRect kBigScreen = {-24.5f, 19.8f, 10.564f, 43.784f, -71.5f};

// The table checks itself.
namespace show_timeline_checks {

constexpr bool StartsRise() {
    if (SceneStartTimes[0] < 0) return false;
    for (int i = 1; i < kSceneRoutineCount; ++i) {
        if (SceneStartTimes[i] <= SceneStartTimes[i - 1]) return false;
    }
    return SceneStartTimes[kSceneRoutineCount - 1] < kShowEndMs;
}

// A hall routine has a route and, if it shows a sequence, only that; a 2D routine has neither.
constexpr bool RowsAreWhole() {
    for (const RoutineRow& row : ShowRoutines) {
        const bool hall = IsHallRoutine(row.kind);
        if (hall != (row.cameraRoute >= 0 && row.cameraRoute < kCameraRouteCount)) return false;
        if (!hall && row.ownScene != kNone) return false;
        if (row.ownScene == kPartyPlace || row.ownScene >= kSceneCount) return false;
        const bool sequence = row.kind == RoutineKind::kHallSequence;
        if (sequence != (row.sequence >= 0 && row.sequence < kSequenceCount)) return false;
    }
    return true;
}

constexpr int CountRoutines(RoutineKind kind) {
    int count = 0;
    for (const RoutineRow& row : ShowRoutines) count += row.kind == kind;
    return count;
}

// Each route, scene and sequence is used, and each route by exactly one routine (its length is
// that routine's).
constexpr bool EverythingIsUsedAndEachRouteOnce() {
    for (int route = 0; route < kCameraRouteCount; ++route) {
        int users = 0;
        for (const RoutineRow& row : ShowRoutines) users += row.cameraRoute == route;
        if (users != 1) return false;
    }
    for (int scene = 0; scene < kSceneCount; ++scene) {
        if (SceneLengthMs(scene) == 0) return false;
    }
    for (int sequence = 0; sequence < kSequenceCount; ++sequence) {
        int users = 0;
        for (const RoutineRow& row : ShowRoutines) users += row.sequence == sequence;
        if (users == 0) return false;
    }
    return true;
}

// Centres rise and lie far enough apart that at most one flash, or one title, shows at a time.
template <std::size_t kCount>
constexpr bool ApartByMoreThan(const std::array<std::int32_t, kCount>& centres,
                               std::int32_t spanMs) {
    for (std::size_t i = 1; i < kCount; ++i) {
        if (centres[i] - centres[i - 1] <= spanMs) return false;
    }
    return true;
}

constexpr bool WindowsRiseApart() {
    for (int i = 0; i < kBeatWindowCount; ++i) {
        if (BeatWindows[i].afterMs >= BeatWindows[i].beforeMs) return false;
        if (i > 0 && BeatWindows[i].afterMs < BeatWindows[i - 1].beforeMs) return false;
    }
    return true;
}

static_assert(StartsRise(), "routine starts must rise from 0 and stay below kShowEndMs");
static_assert(RowsAreWhole(), "a routine row names what its kind needs and nothing else");
static_assert(CountRoutines(RoutineKind::kOpeningPicture) == 1 &&
                  CountRoutines(RoutineKind::kHallIntro) == 1 &&
                  CountRoutines(RoutineKind::kHallTexts) == 1 &&
                  CountRoutines(RoutineKind::kClosingScroller) == 1,
              "one opening, one intro (it starts the music), one texts routine, one scroller");
static_assert(EverythingIsUsedAndEachRouteOnce(),
              "every scene and sequence is shown, every route by exactly one routine");
static_assert(ApartByMoreThan(FlashCentreTimes, 2 * kFlashHalfMs), "flashes overlap");
static_assert(ApartByMoreThan(TitleCentreTimes, 2 * kTitleHalfMs), "titles overlap");
static_assert(WindowsRiseApart(), "beat windows must be open intervals in order, apart");

}  // namespace show_timeline_checks
