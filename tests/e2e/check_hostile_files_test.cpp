// Files that are not what they seem, in place of content, as users met them: a FIFO, a sparse
// file of 40 GB, a link to /dev/zero, a folder, a loop of symbolic links, a route text with a
// negative count, a route folder that is a loop. The real program, without a display, must end
// within a deadline for each (a FIFO once held --shot for good), --check naming the file with
// status 1 and --shot naming it in the same words and writing its still with status 0. Without
// data/ at all, every mode that plays the show says so in one line and fails.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "process.h"
#include "support/tiny_show.h"

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
    int status = -1;  // -1: still running at the deadline, then killed
    std::string log;
};

class CheckHostileFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = MakeTempFolder("hostile");
        fs::copy_file(PARTYPLACE_BINARY, folder_ / "partyplace");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(folder_);
    }

    // The program in its folder without a display; killed when it has not ended in 60 s.
    ProgramRun RunProgram(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                        (folder_ / "partyplace").string()};
        all.insert(all.end(), args.begin(), args.end());
        ChildProcess program("/usr/bin/env", all, {"SDL_AUDIODRIVER=dummy"}, folder_);
        ProgramRun run;
        run.status = program.Wait(std::chrono::seconds(60));
        run.log = program.Output();
        return run;
    }

    fs::path folder_;
};

// Replaces the file at path with what make leaves there.
void Instead(const fs::path& path, const std::function<void(const fs::path&)>& make) {
    fs::remove_all(path);
    make(path);
}

TEST_F(CheckHostileFilesTest, EachIsNamedInTheSameWordsByCheckAndStills) {
    struct Case {
        const char* name;
        std::string file;  // below data/; a folder ends with its separator
        std::function<void(const fs::path&)> make;
        const char* words;
        bool readByStills;  // the music is read by --check alone
    };
    const Case cases[] = {
        {"FIFO for a scene", "scenes/07_kibel.sgo",
         [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
         "not a regular file (a named pipe)", true},
        {"FIFO for the music", "msx/msx.mp3",
         [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
         "not a regular file (a named pipe)", false},
        {"sparse 40 GB scene", "scenes/02_krzesla.sgo",
         [](const fs::path& p) {
             std::ofstream(p).close();
             fs::resize_file(p, 40ull << 30);
         },
         "too large (42949672960 bytes; at most 16777216)", true},
        {"scene linked to /dev/zero", "scenes/00_creditsy.sgo",
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "not a regular file (a device)", true},
        {"folder for a picture", "2d/intro_screen.jpg",
         [](const fs::path& p) { fs::create_directory(p); }, "not a regular file (a folder)", true},
        {"loop of symbolic links for a picture", "2d/scroll.jpg",
         [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, "a loop of symbolic links",
         true},
        {"loop of symbolic links for a route folder", "cam_routes/03_zelbra/",
         [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
         "route folder is a loop of symbolic links", true},
        {"negative camera count", "cam_routes/06_vexo/cameras_time.cfg",
         [](const fs::path& p) { std::ofstream(p) << "-1\ncam0 0\n"; },
         "camera count -1 is negative", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_ / "data");
        ASSERT_TRUE(tiny_show::WriteData(folder_ / "data"));
        const bool isFolder = c.file.back() == '/';
        Instead(folder_ / "data" / c.file.substr(0, c.file.size() - isFolder), c.make);
        // The runs name it by other paths that end alike.
        const std::string named =
            c.file.substr(c.file.find_last_of('/', c.file.size() - 2) + 1) + ": " + c.words;

        const ProgramRun check = RunProgram({"--check"});
        EXPECT_EQ(check.status, 1) << check.log;
        EXPECT_NE(check.log.find("data/" + c.file + ": " + c.words), std::string::npos)
            << check.log;

        const fs::path out = folder_ / "out";
        fs::remove_all(out);
        const ProgramRun stills =
            RunProgram({"--shot", "1000", "--size", "64x48", "--out", out.string()});
        EXPECT_EQ(stills.status, 0) << stills.log;
        EXPECT_TRUE(fs::exists(out / "shot_1000.png")) << stills.log;
        if (c.readByStills) EXPECT_NE(stills.log.find(named), std::string::npos) << stills.log;
    }
}

TEST_F(CheckHostileFilesTest, WithoutDataEveryModeThatPlaysSaysSoInOneLineAndFails) {
    const std::string line = "partyplace: " + (folder_ / "data").string() +
                             "/: folder is missing beside the program; there is nothing to show\n";
    const std::vector<std::vector<std::string>> modes = {
        {},  // the show itself, dialog first
        {"--windowed"},
        {"--shot", "1000", "--out", (folder_ / "out").string()},
        {"--capture", (folder_ / "show.mp4").string()},
        {"--bench"},
    };
    for (const std::vector<std::string>& mode : modes) {
        SCOPED_TRACE(mode.empty() ? "(no options)" : mode[0]);
        const ProgramRun run = RunProgram(mode);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.log, line);
    }
    EXPECT_FALSE(fs::exists(folder_ / "show.mp4"));

    const ProgramRun check = RunProgram({"--check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.log,
              "content: data/: folder is missing beside the program\ncheck: 0 files, 1 problem\n");
}

}  // namespace
