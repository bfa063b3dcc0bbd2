// partyplace --check as a user runs it: no display needed, one line per problem naming the
// file, a summary line, and the exit status that says whether anything is wrong.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "support/tiny_show.h"

namespace fs = std::filesystem;

namespace {

namespace sb = scene_bytes;

struct CheckRun {
    int status = -1;
    std::vector<std::string> lines;
};

// Runs the program copied into folder (so that folder is its own) with --check, without a
// display.
CheckRun RunCheck(const fs::path& folder) {
    if (!fs::exists(folder / "partyplace")) fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    ChildProcess check(
        "/usr/bin/env",
        {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", (folder / "partyplace").string(), "--check"}, {},
        folder);
    CheckRun run;
    run.status = check.Wait(std::chrono::seconds(120));
    std::istringstream text(check.Output());
    for (std::string line; std::getline(text, line);) run.lines.push_back(line);
    return run;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class CheckE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = MakeTempFolder("check");
        ASSERT_TRUE(tiny_show::WriteData(folder_ / "data"));
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(CheckE2eTest, CompleteFolderPassesWithStatusZero) {
    const CheckRun run = RunCheck(folder_);
    EXPECT_EQ(run.status, 0) << Joined(run.lines);
    ASSERT_EQ(run.lines.size(), 1u) << Joined(run.lines);
    EXPECT_EQ(run.lines[0],
              "check: " + std::to_string(tiny_show::kFileCount) + " files, 0 problems");
}

TEST_F(CheckE2eTest, LockedContentFileIsStillRead) {
    // Another process holding an exclusive lock on a scene file (a second show, or anyone who can
    // read the folder) must not take the file away from the show.
    const fs::path scene = folder_ / "data/scenes/partyplace.sgo";
    const int fd = open(scene.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    const CheckRun run = RunCheck(folder_);
    close(fd);
    EXPECT_EQ(run.status, 0) << Joined(run.lines);
    EXPECT_EQ(Joined(run.lines),
              "check: " + std::to_string(tiny_show::kFileCount) + " files, 0 problems\n");
}

TEST_F(CheckE2eTest, PlantedFaultsAreEachNamedAndTheStatusIsOne) {
    const fs::path data = folder_ / "data";
    fs::remove(data / "image_anims/zelbra/zelbra_050.jpg");
    fs::resize_file(data / "scenes/04_organki.sgo",
                    fs::file_size(data / "scenes/04_organki.sgo") / 2);
    // A face whose third corner is vertex 9 of a mesh with four.
    sb::MeshBody broken = sb::Square(0);
    broken.faces[1] = sb::Face{0, 2, 9, 0, 2, 3};
    sb::SceneFile({sb::MeshNode(broken)}, {sb::Material("shared.jpg")})
        .WriteTo((data / "scenes/05_noooga.sgo").string());
    std::ofstream(data / "cam_routes/03_zelbra/cameras_time.cfg") << "3\na 0\nb 1000\nc 2000\n";
    ASSERT_TRUE(tiny_show::Picture(data / "2d/prct20.jpg", 64, 64));

    const CheckRun run = RunCheck(folder_);
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> expected = {
        "picture: data/2d/prct20.jpg: picture is 64x64, expected 96x96",
        "sequence: data/image_anims/zelbra/zelbra_050.jpg: missing",
        "scene: data/scenes/04_organki.sgo: file ends early; the nodes and materials read "
        "completely are kept",
        "scene: data/scenes/05_noooga.sgo: 1 faces with a vertex or texture-coordinate index out "
        "of range are dropped",
        "camera: data/cam_routes/03_zelbra/cam2.sgc: missing",
        "check: " + std::to_string(tiny_show::kFileCount - 1) + " files, 5 problems",
    };
    // The cut and the rewritten scene no longer name their own textures; zelbra's route names
    // one camera file more.
    EXPECT_EQ(run.lines, expected);
}

TEST(CheckForgedDataTest, ForgedDataFolderHasNoProblem) {
    const fs::path forged = PARTYPLACE_DATA_DIR;
    if (!fs::exists(forged / "scenes/partyplace.sgo")) {
        GTEST_SKIP() << "no forged data in " << forged;
    }
    const fs::path folder = MakeTempFolder("check_forged");
    fs::create_directory_symlink(forged, folder / "data");
    const CheckRun run = RunCheck(folder);
    EXPECT_EQ(run.status, 0) << Joined(run.lines);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_NE(run.lines.back().find(", 0 problems"), std::string::npos) << Joined(run.lines);
    fs::remove_all(folder);
}

}  // namespace
