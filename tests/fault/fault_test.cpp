// The show over damaged content, built with AddressSanitizer and UndefinedBehaviorSanitizer: one
// file of each kind missing, cut to half its length or overwritten with random bytes. Stills must
// still be written, no sanitizer may report, and the damaged file must be named on stderr (the
// music is not read by --shot, so --check, run on the same folder, names that one).
// The sanitized build is a second build tree below this one, made once by the suite (minutes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "support/tiny_show.h"

namespace fs = std::filesystem;

namespace {

// Show times inside five routines: credits, the first sequence, the leg, the hall, the scroller.
constexpr const char* kShotTimes = "4000,56000,138000,192500,240000";
constexpr int kShotCount = 5;

struct FileKind {
    const char* name;   // test name part
    const char* path;   // below data/
    const char* named;  // what stderr must contain; null: --shot does not read the file
};
const FileKind kKinds[] = {
    {"SequenceFrame", "image_anims/morvik/morvik_000.jpg", "morvik_000.jpg"},
    {"Picture", "2d/intro_screen.jpg", "intro_screen.jpg"},
    {"TitlePng", "2d/title.png", "title.png"},
    {"Scene", "scenes/partyplace.sgo", "partyplace.sgo"},
    {"CameraFile", "cam_routes/01_morvik/cam0.sgc", "cam0.sgc"},
    {"RouteText", "cam_routes/00_creditsy/cameras_time.cfg", "cameras_time.cfg"},
    {"Music", "msx/msx.mp3", nullptr},
};

enum class Damage { Missing, CutToHalf, RandomBytes };
const char* DamageName(Damage d) {
    switch (d) {
        case Damage::Missing:
            return "Missing";
        case Damage::CutToHalf:
            return "CutToHalf";
        default:
            return "RandomBytes";
    }
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The sanitized program and the data folder every case starts from; made once.
struct Stage {
    std::string failure;  // empty when ready
    fs::path binary;
    fs::path data;
    fs::path scratch;
};
Stage* stage = nullptr;

std::string BuildSanitizedShow(const fs::path& buildDir) {
    fs::create_directories(buildDir);
    const fs::path log = buildDir / "fault_build.log";
    const std::string configure =
        Quoted(PARTYPLACE_CMAKE_COMMAND) + " -S " + Quoted(PARTYPLACE_SOURCE_DIR) + " -B " +
        Quoted(buildDir.string()) + " -G " + Quoted(PARTYPLACE_CMAKE_GENERATOR) +
        " -DCMAKE_CXX_COMPILER=" + Quoted(PARTYPLACE_CXX_COMPILER) +
        " -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARTYPLACE_SANITIZE=ON"
        " -DPARTYPLACE_FORGE_DATA=OFF -DPARTYPLACE_TESTS=OFF";
    const std::string build = Quoted(PARTYPLACE_CMAKE_COMMAND) + " --build " +
                              Quoted(buildDir.string()) + " -j2 --target partyplace";
    const std::string command =
        "(" + configure + " && " + build + ") > " + Quoted(log.string()) + " 2>&1";
    if (std::system(command.c_str()) != 0) {
        return "sanitized build failed; see " + log.string();
    }
    return {};
}

void SetUpStage() {
    stage = new Stage;
    stage->scratch = MakeTempFolder("fault");
    const fs::path buildDir = PARTYPLACE_SANITIZE_BUILD_DIR;
    stage->failure = BuildSanitizedShow(buildDir);
    stage->binary = buildDir / "partyplace";
    const fs::path forged = PARTYPLACE_DATA_DIR;
    if (fs::exists(forged / "scenes/partyplace.sgo")) {
        stage->data = forged;
        std::printf("fault test: forged data from %s\n", forged.c_str());
    } else {
        stage->data = stage->scratch / "tiny/data";
        if (!tiny_show::WriteData(stage->data)) stage->failure = "could not write the tiny data";
        std::printf("fault test: no forged data; a small data folder of its own\n");
    }
}

// data mirrored into folder/data as links to the original files, except `damaged`, which is
// left out or written as a real file with the damage done.
void MirrorWithDamage(const fs::path& from, const fs::path& to, const std::string& damaged,
                      Damage damage) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        const fs::path relative = fs::relative(entry.path(), from);
        const fs::path target = to / relative;
        if (entry.is_directory()) {
            fs::create_directories(target);
        } else if (relative.generic_string() != damaged) {
            fs::create_directories(target.parent_path());
            fs::create_symlink(fs::absolute(entry.path()), target);
        }
    }
    if (damage == Damage::Missing) return;
    std::vector<std::uint8_t> bytes = tiny_show::ReadFile(from / damaged);
    if (damage == Damage::CutToHalf) {
        bytes.resize(bytes.size() / 2);
    } else {
        std::mt19937 random(20261216u);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random() >> 24);
    }
    tiny_show::WriteFile(to / damaged, bytes);
}

bool HasSanitizerReport(const std::string& log) {
    for (const char* mark :
         {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:"}) {
        if (log.find(mark) != std::string::npos) return true;
    }
    return false;
}

const std::vector<std::string> kSanitizerEnvironment = {
    // Leaks are not looked for: the GL driver and the sound and picture libraries keep
    // allocations until exit that the leak checker would report as ours.
    "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:exitcode=99",
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=98",
};

class FaultTest : public ::testing::TestWithParam<std::tuple<FileKind, Damage>> {
  protected:
    static void SetUpTestSuite() {
        if (stage == nullptr) SetUpStage();
    }
    static void TearDownTestSuite() {
        if (stage == nullptr) return;
        fs::remove_all(stage->scratch);
        delete stage;
        stage = nullptr;
    }
};

TEST_P(FaultTest, ShowRunsOnAndNamesTheFile) {
    ASSERT_TRUE(stage->failure.empty()) << stage->failure;
    const FileKind& kind = std::get<0>(GetParam());
    const Damage damage = std::get<1>(GetParam());
    const fs::path folder = stage->scratch / (std::string(kind.name) + "_" + DamageName(damage));
    fs::create_directories(folder);
    fs::copy_file(stage->binary, folder / "partyplace");
    MirrorWithDamage(stage->data, folder / "data", kind.path, damage);

    const fs::path out = folder / "out";
    ChildProcess show(
        (folder / "partyplace").string(),
        {"--shot", kShotTimes, "--out", out.string(), "--fps", "2", "--size", "64x48"},
        kSanitizerEnvironment, folder);
    const int status = show.Wait(std::chrono::seconds(900));
    const std::string log = show.Output();
    EXPECT_EQ(status, 0) << log.substr(0, 6000);
    EXPECT_FALSE(HasSanitizerReport(log)) << log.substr(0, 6000);
    int stills = 0;
    if (fs::is_directory(out)) {
        for (const auto& entry : fs::directory_iterator(out)) {
            stills += entry.path().extension() == ".png" && fs::file_size(entry.path()) > 0;
        }
    }
    EXPECT_EQ(stills, kShotCount);
    if (kind.named != nullptr) {
        EXPECT_NE(log.find(kind.named), std::string::npos) << kind.named << " not named in:\n"
                                                           << log.substr(0, 4000);
    }

    // The check reads every file, the music too, with the same sanitizers watching.
    ChildProcess check((folder / "partyplace").string(), {"--check"}, kSanitizerEnvironment,
                       folder);
    const int checkStatus = check.Wait(std::chrono::seconds(600));
    const std::string report = check.Output();
    EXPECT_EQ(checkStatus, 1) << report.substr(0, 4000);
    EXPECT_FALSE(HasSanitizerReport(report)) << report.substr(0, 6000);
    EXPECT_NE(report.find("data/" + std::string(kind.path) + ": "), std::string::npos)
        << kind.path << " not named by --check:\n"
        << report.substr(0, 4000);

    if (!HasFailure()) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FaultTest,
                         ::testing::Combine(::testing::ValuesIn(kKinds),
                                            ::testing::Values(Damage::Missing, Damage::CutToHalf,
                                                              Damage::RandomBytes)),
                         [](const ::testing::TestParamInfo<FaultTest::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    DamageName(std::get<1>(info.param));
                         });

}  // namespace
