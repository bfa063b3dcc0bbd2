// The show over damaged content, built with AddressSanitizer, UndefinedBehaviorSanitizer and
// leak checking (tests/fault/lsan_suppressions.txt names the libraries whose leaks are ignored).
// A clean run writes reference stills: one late in each routine and one at each title's centre,
// at times taken from the show's timeline. Each case then damages one file (missing, cut to half
// its length, overwritten with random bytes from the start or only in its middle third, or, for
// one file of each reader, replaced by a FIFO, a sparse 40 GB file, a loop of symbolic links or a
// folder), and every run over it must end normally without a sanitizer report: --shot, when it
// reads the file, writes every still, and those of the routines and titles that do not draw with
// the file equal the clean ones byte for byte; --check reads everything; the mode dialog shows the
// dialog picture; a windowed run shows the loading screen's pictures (off-screen runs have no
// loading screen). The file must be named by the runs that read it. One more run plays the real
// window loop with the music. Windows open on an X server of the test's own. CTest runs the
// sanitized build and the clean run as fixtures, then every case as a test of its own
// (tests/CMakeLists.txt).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "anim/camera_route.h"
#include "assets/image_sequence.h"
#include "demo/content.h"
#include "demo/overlays.h"
#include "demo/show_timeline.h"
#include "demo/timeline.h"
#include "e2e/process.h"
#include "host/loading_screen.h"
#include "host/mode_dialog.h"
#include "host/host_state.h"
#include "scene/scene.h"
#include "support/private_display.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSanitizedBinary = PARTYPLACE_SANITIZED_BINARY;
const fs::path kForgedData = PARTYPLACE_DATA_DIR;
const fs::path kWork = PARTYPLACE_FAULT_WORK_DIR;
const fs::path kReference = kWork / "reference";  // the clean run's stills

// Small stills at one frame a second: every file is still loaded and every frame drawn.
const std::vector<std::string> kStillOptions = {"--fps", "1", "--size", "64x48"};

// The routines that draw with each scene and each picture sequence, from the show's table: the
// hall in every hall routine, every other scene where a row names it as its own.
std::vector<int> RoutinesDrawingScene(int scene) {
    std::vector<int> routines;
    for (int r = 0; r < kSceneRoutineCount; ++r) {
        const RoutineRow& row = ShowRoutines[r];
        if (scene == kPartyPlace ? IsHallRoutine(row.kind) : row.ownScene == scene) {
            routines.push_back(r);
        }
    }
    return routines;
}
std::vector<int> RoutinesShowingSequence(int sequence) {
    std::vector<int> routines;
    for (int r = 0; r < kSceneRoutineCount; ++r) {
        if (ShowRoutines[r].sequence == sequence) routines.push_back(r);
    }
    return routines;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A path as the show names it ("./data/2d/x.jpg") as a path below data/.
std::string BelowData(const std::string& showPath) {
    return fs::path(showPath).lexically_normal().generic_string().substr(
        std::string("data/").size());
}

// How a kind's file is found: named by the show's tables, or looked up in the case's data.
enum class Lookup {
    Named,
    SceneTexture,  // the first texture the scene `index` names; drawn by every scene naming it
    RouteCamera,   // the camera of route `index` that is placed at its routine's still
};

// What a kind's file does in the show.
enum Use : unsigned {
    kReadByShot = 1,       // --shot reads it, so its warning must name it
    kSeenWhenMissing = 2,  // missing, it changes at least one still of its routines or titles
    kInDialog = 4,         // the mode dialog shows it
    kOnLoadingScreen = 8,  // a run in a window shows it while loading (--shot never reads it)
};

struct FileKind {
    const char* name;           // test name part
    std::string showPath;       // as the show names it; empty when looked up
    std::vector<int> routines;  // the routines that draw with the file
    std::vector<int> titles;    // the titles that show it
    unsigned uses;              // Use flags
    Lookup lookup = Lookup::Named;
    int index = -1;  // SceneTexture: a scene; RouteCamera: a route
};
void PrintTo(const FileKind& kind, std::ostream* out) { *out << kind.name; }

constexpr unsigned kShotAndSeen = kReadByShot | kSeenWhenMissing;
// The content files built from the content lists, which are dynamically initialised in
// another file: read on first use, not during static initialisation.
const std::vector<FileKind>& Kinds() {
    const std::string routeText = CameraRouteSources[0].folder + "cameras_time.cfg";
    const std::string firstFrame = SequenceFrameFile(SequenceSources[0].prefix.c_str(), 0,
                                                     kSequenceDigits, kSequenceExtension);
    // A sequence frame or a texture may be out of view at every still, so it is not
    // kSeenWhenMissing.
    static const std::vector<FileKind> kinds = {
        {"Music", kMusicPath, {}, {}, 0},
        {"DialogPicture", kDialogPicturePath, {}, {}, kInDialog},
        {"LoadingBackground", kLoadingBackgroundPath, {}, {}, kOnLoadingScreen},
        {"ProgressPicture", ProgressPicturePath(0), {}, {}, kOnLoadingScreen},
        {"OpeningPicture",
         OpeningPictureSource.path,
         {FindRoutine(RoutineKind::kOpeningPicture)},
         {},
         kShotAndSeen},
        {"SequenceFrame", firstFrame, RoutinesShowingSequence(0), {}, kReadByShot},
        {"HallScene",
         SceneSources[kPartyPlace].path,
         RoutinesDrawingScene(kPartyPlace),
         {},
         kShotAndSeen},
        {"CreditsScene",
         SceneSources[kCreditsScene].path,
         RoutinesDrawingScene(kCreditsScene),
         {},
         kShotAndSeen},
        {"ChairsScene",
         SceneSources[kChairsScene].path,
         RoutinesDrawingScene(kChairsScene),
         {},
         kShotAndSeen},
        {"OrganScene",
         SceneSources[kOrganScene].path,
         RoutinesDrawingScene(kOrganScene),
         {},
         kShotAndSeen},
        {"LegScene",
         SceneSources[kLegScene].path,
         RoutinesDrawingScene(kLegScene),
         {},
         kShotAndSeen},
        {"ToiletScene",
         SceneSources[kToiletScene].path,
         RoutinesDrawingScene(kToiletScene),
         {},
         kShotAndSeen},
        {"HallTexture", "", {}, {}, kReadByShot, Lookup::SceneTexture, kPartyPlace},
        {"LegTexture", "", {}, {}, kReadByShot, Lookup::SceneTexture, kLegScene},
        {"RouteText", routeText, {RoutineOfRoute(0)}, {}, kShotAndSeen},
        {"CameraFile", "", {RoutineOfRoute(1)}, {}, kShotAndSeen, Lookup::RouteCamera, 1},
        {"IntroPicture",
         LatePictureSources[0].path,
         {FindRoutine(RoutineKind::kHallIntro)},
         {},
         kShotAndSeen},
        {"ScrollPicture",
         LatePictureSources[2].path,
         {FindRoutine(RoutineKind::kClosingScroller)},
         {},
         kShotAndSeen},
        {"TitlePng", LatePictureSources[3].path, {}, {0}, kShotAndSeen},
    };
    return kinds;
}

// The last four put something that is no content file in the file's place: a FIFO without a
// writer (a plain open waits for one for good), a sparse file of 40 GB (read whole, it took all
// memory), a symbolic link to itself, a folder.
enum class Damage {
    Missing,
    CutToHalf,
    RandomBytes,
    MiddleOverwritten,
    ScanCutThenSegment,
    Fifo,
    SparseGiant,
    LinkLoop,
    Folder,
};
const char* DamageName(Damage d) {
    switch (d) {
        case Damage::Fifo:
            return "Fifo";
        case Damage::SparseGiant:
            return "SparseGiant";
        case Damage::LinkLoop:
            return "LinkLoop";
        case Damage::Folder:
            return "Folder";
        case Damage::Missing:
            return "Missing";
        case Damage::CutToHalf:
            return "CutToHalf";
        case Damage::RandomBytes:
            return "RandomBytes";
        case Damage::ScanCutThenSegment:
            return "ScanCutThenSegment";
        default:
            return "MiddleOverwritten";
    }
}

void PrintTo(Damage damage, std::ostream* out) { *out << DamageName(damage); }

// A JPEG file cut halfway through its scan data and followed by the start of a comment segment
// that claims 511 bytes the file does not have: a cut download with trailing bytes. Empty when
// the file has no scan.
std::vector<std::uint8_t> ScanCutThenSegment(const std::vector<std::uint8_t>& bytes) {
    const std::uint8_t startOfScan[] = {0xFF, 0xDA};
    const auto scan =
        std::search(bytes.begin(), bytes.end(), std::begin(startOfScan), std::end(startOfScan));
    if (bytes.end() - scan < 4) return {};
    const std::ptrdiff_t scanData = scan - bytes.begin() + 2 + (scan[2] << 8 | scan[3]);
    const std::ptrdiff_t end = static_cast<std::ptrdiff_t>(bytes.size());
    if (scanData >= end) return {};
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + (scanData + end) / 2);
    cut.insert(cut.end(), {0xFF, 0xFE, 0x01, 0xFF});
    return cut;
}

// Whether the damage leaves no content file in the file's place, so that the show reads none.
bool LeavesNoFile(Damage damage) { return damage == Damage::Missing || damage >= Damage::Fifo; }

// The file's bytes after the damage; nothing when it is left out (or replaced by something
// other than a file). A middle third of random bytes leaves the header readable, so the decoders
// and readers go on into the broken part.
std::optional<std::vector<std::uint8_t>> Damaged(std::vector<std::uint8_t> bytes, Damage damage) {
    std::mt19937 random(20261216u);
    const auto noise = [&random] { return static_cast<std::uint8_t>(random() >> 24); };
    switch (damage) {
        case Damage::Missing:
        case Damage::Fifo:
        case Damage::SparseGiant:
        case Damage::LinkLoop:
        case Damage::Folder:
            return std::nullopt;
        case Damage::CutToHalf:
            bytes.resize(bytes.size() / 2);
            break;
        case Damage::RandomBytes:
            for (std::uint8_t& b : bytes) b = noise();
            break;
        case Damage::MiddleOverwritten:
            for (std::size_t i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i)
                bytes[i] = noise();
            break;
        case Damage::ScanCutThenSegment:
            bytes = ScanCutThenSegment(bytes);
            break;
    }
    return bytes;
}

// One still late in each routine (a second before the next one starts, 20 s into the last one)
// and one at each title's centre.
std::vector<std::int32_t> StillTimes() {
    std::vector<std::int32_t> times;
    for (int r = 0; r < kSceneRoutineCount; ++r) {
        const std::int32_t end =
            r + 1 < kSceneRoutineCount ? SceneStartTimes[r + 1] : SceneStartTimes[r] + 21000;
        times.push_back(end - 1000);
    }
    for (const std::int32_t centre : TitleCentreTimes) times.push_back(centre);
    return times;
}

std::string TimesArgument() {
    std::string text;
    for (const std::int32_t t : StillTimes()) text += (text.empty() ? "" : ",") + std::to_string(t);
    return text;
}

std::string StillName(std::int32_t t) { return "shot_" + std::to_string(t) + ".png"; }

bool HasSanitizerReport(const std::string& log) {
    for (const char* mark :
         {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:"}) {
        if (log.find(mark) != std::string::npos) return true;
    }
    return false;
}

// Leak checking with the library suppressions; the libraries stay loaded until the leak check.
// The runtime's __tls_get_addr hook is off: with this glibc it takes a dynamic TLS block that
// happens to start 16 bytes into a page for an old glibc's header, reads a bogus range from it,
// and the leak check's tracer then dies scanning it (whether it happens depends on the memory
// layout, down to the length of the program's path). Dynamic TLS is not scanned without it.
// extra: more variables; DISPLAY is emptied unless given, so off-screen runs use no X server.
std::vector<std::string> SanitizerEnvironment(std::vector<std::string> extra = {}) {
    std::vector<std::string> environment = {
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=99:verify_asan_link_order=0:"
        "intercept_tls_get_addr=0",
        std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") +
            PARTYPLACE_LSAN_SUPPRESSIONS,
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=98",
        std::string("LD_PRELOAD=") + PARTYPLACE_KEEP_LIBRARIES,
        "WAYLAND_DISPLAY=",
    };
    bool display = false;
    for (const std::string& variable : extra) display |= variable.rfind("DISPLAY=", 0) == 0;
    if (!display) environment.push_back("DISPLAY=");
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

struct RunResult {
    int status = -1;
    std::string log;
};

RunResult RunSanitized(const fs::path& folder, const std::vector<std::string>& args) {
    ChildProcess show((folder / "partyplace").string(), args, SanitizerEnvironment(), folder);
    RunResult result;
    result.status = show.Wait(std::chrono::seconds(600));
    result.log = show.Output();
    return result;
}

// A fresh folder for one run below the build's fault folder, with the sanitized program
// hard-linked into it. The show takes its folder from /proc/self/exe, which names a symbolic
// link's target, so only a hard link (same file system, hence below the build) makes it look
// for data/ beside the link. Empty, with failure set, when that cannot be done.
fs::path CaseFolder(const std::string& name, std::string& failure) {
    if (!fs::exists(kSanitizedBinary)) {
        failure = kSanitizedBinary.string() + " is missing (the fixture fault_sanitized_build)";
        return {};
    }
    fs::create_directories(kWork / "cases");
    std::string pattern = (kWork / "cases" / (name + "_XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        failure = "cannot make a folder like " + pattern;
        return {};
    }
    const fs::path folder = pattern;
    std::error_code error;
    fs::create_hard_link(kSanitizedBinary, folder / "partyplace", error);
    if (error) {
        failure = "cannot hard-link " + kSanitizedBinary.string() + ": " + error.message();
        return {};
    }
    return folder;
}

// The forged data copied into folder/data. Copies, not links: the show's binary reader locks each
// file it opens, so runs reading the same scene or camera file side by side would find it locked.
void CopyData(const fs::path& folder) {
    fs::copy(kForgedData, folder / "data", fs::copy_options::recursive);
}

// Removes folder/data/file, or rewrites it with the damage done, or puts what the damage makes in
// its place.
void DamageFile(const fs::path& folder, const std::string& file, Damage damage) {
    const fs::path path = folder / "data" / file;
    const auto bytes = Damaged(ReadBytes(path), damage);
    fs::remove(path);
    if (bytes) WriteBytes(path, *bytes);
    switch (damage) {
        case Damage::Fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
            break;
        case Damage::SparseGiant:
            WriteBytes(path, {});
            fs::resize_file(path, 40ull << 30);
            break;
        case Damage::LinkLoop:
            fs::create_symlink(path.filename(), path);
            break;
        case Damage::Folder:
            fs::create_directory(path);
            break;
        default:
            break;
    }
}

// The file a kind damages, and the routines and titles that draw with it.
struct Target {
    std::string file;
    std::set<int> routines;
    std::vector<int> titles;
};
std::optional<Target> Resolve(const FileKind& kind, const fs::path& folder) {
    Target target{kind.showPath.empty() ? "" : BelowData(kind.showPath),
                  {kind.routines.begin(), kind.routines.end()},
                  kind.titles};
    if (kind.lookup == Lookup::RouteCamera) {
        const int routine = RoutineOfRoute(kind.index);
        CameraSet route;
        route.startTimes = ReadCameraTimes(
            (folder / CameraRouteSources[kind.index].folder / "cameras_time.cfg").c_str());
        route.cameras.resize(route.startTimes.size());
        const float sceneMs = static_cast<float>(StillTimes()[routine] - SceneStartTimes[routine]);
        const std::int32_t camera = route.CameraAt(sceneMs);
        if (camera < 0) return std::nullopt;
        target.file = BelowData(CameraRouteSources[kind.index].folder +
                                CameraFileName(static_cast<std::uint32_t>(camera)));
    } else if (kind.lookup == Lookup::SceneTexture) {
        const auto textures = [&folder](int scene) {
            Scene parsed;
            parsed.Parse((folder / SceneSources[scene].path).c_str(), kPortableNodeDepth);
            std::vector<std::string> names;
            for (const Material& material : parsed.materials) names.push_back(material.textureName);
            return names;
        };
        const std::vector<std::string> own = textures(kind.index);
        if (own.empty() || own[0].empty()) return std::nullopt;
        target.file = BelowData(std::string("data/scenes/") + own[0]);
        for (int s = 0; s < kSceneCount; ++s) {
            for (const std::string& name : textures(s)) {
                if (name == own[0]) {
                    const std::vector<int> routines = RoutinesDrawingScene(s);
                    target.routines.insert(routines.begin(), routines.end());
                }
            }
        }
    }
    return target;
}

// True when the still at show time t draws with the target's file.
bool Uses(const Target& target, std::int32_t t) {
    if (target.routines.count(FindSceneRoutine(static_cast<float>(t))) > 0) return true;
    for (const int title : target.titles) {
        if (TitleAlpha(static_cast<float>(t), TitleCentreTimes[title]) >= 0.0f) return true;
    }
    return false;
}

// --shot at every still time into folder/out; it must end normally without a sanitizer report.
RunResult ShootStills(const fs::path& folder) {
    std::vector<std::string> args = {"--shot", TimesArgument(), "--out", (folder / "out").string()};
    args.insert(args.end(), kStillOptions.begin(), kStillOptions.end());
    RunResult shot = RunSanitized(folder, args);
    EXPECT_EQ(shot.status, 0) << shot.log.substr(0, 6000);
    EXPECT_FALSE(HasSanitizerReport(shot.log)) << shot.log.substr(0, 6000);
    return shot;
}

// The clean run: reference stills for every case, and the sanitizers quiet over good content.
TEST(FaultReference, CleanRunWritesEveryStillWithoutAReport) {
    ASSERT_TRUE(fs::exists(kForgedData / BelowData(SceneSources[kPartyPlace].path)))
        << "no forged data in " << kForgedData;
    // Each routine's still lies in that routine and outside every title.
    const std::vector<std::int32_t> times = StillTimes();
    for (int r = 0; r < kSceneRoutineCount; ++r) {
        EXPECT_EQ(FindSceneRoutine(static_cast<float>(times[r])), r) << times[r];
        for (const std::int32_t centre : TitleCentreTimes) {
            EXPECT_LT(TitleAlpha(static_cast<float>(times[r]), centre), 0.0f) << times[r];
        }
    }
    std::string failure;
    const fs::path folder = CaseFolder("clean", failure);
    ASSERT_TRUE(failure.empty()) << failure;
    CopyData(folder);

    const fs::path out = folder / "out";
    const RunResult shot = ShootStills(folder);
    EXPECT_EQ(shot.log.find("warning:"), std::string::npos) << shot.log.substr(0, 4000);
    for (const std::int32_t t : times) EXPECT_TRUE(fs::exists(out / StillName(t))) << t;

    const RunResult check = RunSanitized(folder, {"--check"});
    EXPECT_EQ(check.status, 0) << check.log.substr(0, 4000);
    EXPECT_FALSE(HasSanitizerReport(check.log)) << check.log.substr(0, 6000);
    EXPECT_NE(check.log.find(", 0 problems"), std::string::npos) << check.log.substr(0, 4000);

    if (HasFailure()) return;  // the folder stays for a look
    fs::remove_all(kReference);
    fs::rename(out, kReference);
    fs::remove_all(folder);
}

// --shot over the damaged data: the stills of the routines and titles that do not draw with the
// file equal the clean ones; a missing file that is always in view changes one of its own.
void CheckStills(const FileKind& kind, const Target& target, Damage damage,
                 const fs::path& folder) {
    const fs::path out = folder / "out";
    const RunResult shot = ShootStills(folder);
    const std::string fileName = fs::path(target.file).filename().string();
    EXPECT_NE(shot.log.find(fileName), std::string::npos) << fileName << " not named in:\n"
                                                          << shot.log.substr(0, 4000);
    std::string changedElsewhere;
    bool changedOwn = false;
    for (const std::int32_t t : StillTimes()) {
        const std::vector<std::uint8_t> still = ReadBytes(out / StillName(t));
        EXPECT_FALSE(still.empty()) << StillName(t) << " was not written";
        const bool same = still == ReadBytes(kReference / StillName(t));
        if (Uses(target, t)) {
            changedOwn |= !same;
        } else if (!same) {
            changedElsewhere += " " + StillName(t);
        }
    }
    EXPECT_EQ(changedElsewhere, "")
        << "stills that do not draw with " << target.file << " differ from the clean run";
    if ((kind.uses & kSeenWhenMissing) != 0 && LeavesNoFile(damage)) {
        EXPECT_TRUE(changedOwn) << "no still that draws with " << target.file << " changed";
    }
}

// --check reads every file, the music too, with the same sanitizers watching.
void CheckContentCheck(const Target& target, const fs::path& folder) {
    const RunResult check = RunSanitized(folder, {"--check"});
    EXPECT_FALSE(HasSanitizerReport(check.log)) << check.log.substr(0, 6000);
    EXPECT_EQ(check.status, 1) << check.log.substr(0, 4000);
    EXPECT_NE(check.log.find("data/" + target.file + ": "), std::string::npos)
        << target.file << " not named by --check:\n"
        << check.log.substr(0, 4000);
}

// The program with args on an X server of the case's own, ended by a tap of Escape once its
// window is up: without args the mode dialog draws the dialog picture and Escape cancels it; with
// --windowed the loading screen draws its pictures and Escape, pressed during loading, ends the
// show once loading is done, before the first frame.
void CheckWindowRun(const Target& target, const fs::path& folder,
                    const std::vector<std::string>& args) {
    const PrivateDisplay display(folder);
    ASSERT_FALSE(display.Name().empty()) << display.Log();
    ChildProcess run((folder / "partyplace").string(), args,
                     SanitizerEnvironment({display.Variable(), "SDL_AUDIODRIVER=disk",
                                           "SDL_DISKAUDIOFILE=" + (folder / "audio.raw").string()}),
                     folder);
    const std::string window = display.WaitForWindowOf(run.Pid(), std::chrono::seconds(60));
    EXPECT_FALSE(window.empty()) << "no window on " << display.Name() << ":\n"
                                 << run.Output().substr(0, 4000) << display.Log();
    if (!window.empty()) display.Run("xdotool windowfocus --sync " + window + " key Escape");
    EXPECT_EQ(run.Wait(std::chrono::seconds(120)), 0) << run.Output().substr(0, 6000);
    const std::string log = run.Output();
    EXPECT_FALSE(HasSanitizerReport(log)) << log.substr(0, 6000);
    const std::string fileName = fs::path(target.file).filename().string();
    EXPECT_NE(log.find(fileName), std::string::npos) << fileName << " not named in:\n"
                                                     << log.substr(0, 4000);
}

class FaultTest : public ::testing::TestWithParam<std::tuple<FileKind, Damage>> {};

std::string CaseName(const ::testing::TestParamInfo<FaultTest::ParamType>& info) {
    return std::string(std::get<0>(info.param).name) + DamageName(std::get<1>(info.param));
}

TEST_P(FaultTest, OnlyItsStillsChangeAndItIsNamed) {
    const FileKind& kind = std::get<0>(GetParam());
    const Damage damage = std::get<1>(GetParam());
    ASSERT_TRUE(fs::is_directory(kReference)) << "no reference stills (fixture fault_reference)";
    std::string failure;
    const fs::path folder = CaseFolder(std::string(kind.name) + DamageName(damage), failure);
    ASSERT_TRUE(failure.empty()) << failure;
    CopyData(folder);
    const std::optional<Target> target = Resolve(kind, folder);
    ASSERT_TRUE(target) << "no file found for " << kind.name;
    DamageFile(folder, target->file, damage);
    if (damage == Damage::ScanCutThenSegment) {
        ASSERT_GT(fs::file_size(folder / "data" / target->file), 0u)
            << "no scan in " << target->file;
    }

    if ((kind.uses & kReadByShot) != 0) CheckStills(kind, *target, damage, folder);
    CheckContentCheck(*target, folder);
    if ((kind.uses & kInDialog) != 0) CheckWindowRun(*target, folder, {});
    if ((kind.uses & kOnLoadingScreen) != 0) CheckWindowRun(*target, folder, {"--windowed"});

    if (!HasFailure()) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FaultTest,
                         ::testing::Combine(::testing::ValuesIn(Kinds()),
                                            ::testing::Values(Damage::Missing, Damage::CutToHalf,
                                                              Damage::RandomBytes,
                                                              Damage::MiddleOverwritten)),
                         CaseName);

// The JPEG pictures named by the show's tables, each once more with the damage that used to hang
// the decoder.
std::vector<FileKind> JpegKinds() {
    std::vector<FileKind> jpegs;
    for (const FileKind& kind : Kinds()) {
        if (fs::path(kind.showPath).extension() == ".jpg") jpegs.push_back(kind);
    }
    return jpegs;
}

INSTANTIATE_TEST_SUITE_P(EveryJpeg, FaultTest,
                         ::testing::Combine(::testing::ValuesIn(JpegKinds()),
                                            ::testing::Values(Damage::ScanCutThenSegment)),
                         CaseName);

// One kind of file for each way the show and --check read one (the music, the dialog and
// loading-screen pictures, a texture, a sequence frame, a scene, a scene's texture, a route text,
// a camera file, a PNG), each with something in its place that is no content file: every run
// must end, name it, and play on as without it.
std::vector<FileKind> OneKindPerReader() {
    std::vector<FileKind> kinds;
    for (const FileKind& kind : Kinds()) {
        for (const char* name :
             {"Music", "DialogPicture", "LoadingBackground", "OpeningPicture", "SequenceFrame",
              "HallScene", "LegTexture", "RouteText", "CameraFile", "TitlePng"}) {
            if (std::string(kind.name) == name) kinds.push_back(kind);
        }
    }
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(EveryReader, FaultTest,
                         ::testing::Combine(::testing::ValuesIn(OneKindPerReader()),
                                            ::testing::Values(Damage::Fifo, Damage::SparseGiant,
                                                              Damage::LinkLoop, Damage::Folder)),
                         CaseName);

// The first sample of the disk audio driver's file louder than near-silence, as a byte offset;
// the file holds 16-bit samples.
std::optional<std::size_t> FirstLoudSample(const fs::path& file) {
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (sample > 64 || sample < -64) return i;
    }
    return std::nullopt;
}

// The real window loop under the sanitizers: the show plays in a window on an X server of its
// own until the music is heard, then a tap of Escape ends it.
TEST(WindowLoop, MusicPlaysAndEscapeEndsTheShowWithoutAReport) {
    ASSERT_TRUE(fs::exists(kForgedData / BelowData(kMusicPath))) << "no forged data";
    std::string failure;
    const fs::path folder = CaseFolder("window", failure);
    ASSERT_TRUE(failure.empty()) << failure;
    CopyData(folder);
    const PrivateDisplay display(folder);
    ASSERT_FALSE(display.Name().empty()) << display.Log();
    const fs::path audio = folder / "audio.raw";
    ChildProcess show((folder / "partyplace").string(), {"--windowed", "--stats"},
                      SanitizerEnvironment({display.Variable(), "SDL_AUDIODRIVER=disk",
                                            "SDL_DISKAUDIOFILE=" + audio.string()}),
                      folder);
    const std::string window = display.WaitForWindowOf(show.Pid(), std::chrono::seconds(60));
    ASSERT_FALSE(window.empty()) << "no window on " << display.Name() << ":\n"
                                 << show.Output().substr(0, 4000) << display.Log();

    // The music starts with routine 1; loading, the pause and the opening come first.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!FirstLoudSample(audio) && show.Running() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(FirstLoudSample(audio)) << "no music in " << audio;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // A tap: the window procedure latches Escape's key-down, so a release that arrives before
    // the next frame still ends the show.
    display.Run("xdotool windowfocus --sync " + window + " key Escape");
    const int status = show.Wait(std::chrono::seconds(60));
    const std::string log = show.Output();
    EXPECT_EQ(status, 0) << log.substr(0, 6000);
    EXPECT_FALSE(HasSanitizerReport(log)) << log.substr(0, 6000);
    EXPECT_EQ(log.find("warning:"), std::string::npos) << log.substr(0, 4000);
    // --stats counts the frames of routine 1, the one that starts the music.
    std::smatch frames;
    const std::regex routineOne("stats: +1 +" + std::to_string(SceneStartTimes[1]) + " +(\\d+)");
    ASSERT_TRUE(std::regex_search(log, frames, routineOne)) << log.substr(0, 4000);
    EXPECT_GT(std::stoi(frames[1].str()), 0) << log.substr(0, 4000);

    if (!HasFailure()) fs::remove_all(folder);
}

}  // namespace
