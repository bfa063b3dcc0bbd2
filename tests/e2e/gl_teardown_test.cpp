// Every mode of the program gives its GL names back while their context is current: with a
// counter of GL delete calls preloaded (preload/gl_delete_counter.cpp), a run of each mode over a
// complete small show makes no delete call without a current context, and the modes that draw
// make some with one (so the counter is seen to catch the calls). --check makes none at all: it
// opens no GL. Part runs of a capture count as processes of their own.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "process.h"
#include "support/private_display.h"
#include "support/tiny_show.h"
#include "x11_keys.h"

namespace fs = std::filesystem;

namespace {

enum class Ending {
    ByItself,     // the run ends when its work is done
    EscapeTap,    // an Escape tap in the show's window
    HangupSignal  // the terminal closed (SIGHUP) while the window is up
};

struct Mode {
    const char* name;
    std::vector<std::string> args;
    Ending ending;
    bool display;   // false: DISPLAY is empty, so an off-screen run takes SDL's offscreen driver
    int processes;  // runs of the program (the capture's part runs are runs of their own)
    bool deletesWithGL;  // false: the mode opens no GL and makes no delete call at all
};

// The case's name alone in the test's listing.
void PrintTo(const Mode& mode, std::ostream* out) { *out << mode.name; }

// The counter's line of one process, summed over the processes of the program.
struct Counts {
    int processes = 0;
    long withContext = 0;
    long withoutContext = 0;
    std::string lines;      // the program's lines, for the failure messages
    std::string unwatched;  // delete calls the counter saw looked up but does not wrap
};

Counts ReadCounts(const fs::path& file) {
    Counts counts;
    std::ifstream in(file);
    const std::regex totals(R"(^partyplace \d+ with (\d+) without (\d+))");
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, totals)) continue;  // ffmpeg inherits the preload
        ++counts.processes;
        counts.withContext += std::stol(match[1]);
        counts.withoutContext += std::stol(match[2]);
        counts.lines += line + "\n";
        for (std::size_t at = line.find(" unwatched:"); at != std::string::npos;
             at = line.find(" unwatched:", at + 1)) {
            counts.unwatched += line.substr(at, line.find(' ', at + 1) - at);
        }
    }
    return counts;
}

class GlTeardownTest : public ::testing::TestWithParam<Mode> {};

TEST_P(GlTeardownTest, NoDeleteCallWithoutAContext) {
    const Mode& mode = GetParam();
    const fs::path folder = MakeTempFolder("gl_teardown");
    ASSERT_TRUE(tiny_show::WriteData(folder / "data"));
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    const PrivateDisplay display(folder);
    ASSERT_FALSE(display.Name().empty()) << display.Log();
    const fs::path countFile = folder / "gl_deletes.txt";
    ChildProcess show((folder / "partyplace").string(), mode.args,
                      {mode.display ? display.Variable() : "DISPLAY=", "SDL_AUDIODRIVER=dummy",
                       std::string("LD_PRELOAD=") + PARTYPLACE_GL_DELETE_COUNTER,
                       "PARTYPLACE_GL_DELETE_COUNTS=" + countFile.string()},
                      folder);
    ASSERT_TRUE(show.Started());
    if (mode.ending != Ending::ByItself) {
        const std::string window = display.WaitForWindowOf(show.Pid(), std::chrono::seconds(60));
        ASSERT_FALSE(window.empty()) << show.Output();
        // Loading reads no events: the show ends once everything is loaded, whenever this comes.
        if (mode.ending == Ending::EscapeTap) {
            ASSERT_TRUE(TapKey(window, "Escape"));
        } else {
            ASSERT_EQ(kill(show.Pid(), SIGHUP), 0);
        }
    }
    ASSERT_EQ(show.Wait(std::chrono::seconds(300)), 0) << show.Output();

    const Counts counts = ReadCounts(countFile);
    ASSERT_EQ(counts.processes, mode.processes)
        << "the counter's lines:\n"
        << CommandOutput("cat '" + countFile.string() + "'") << "\n"
        << show.Output();
    EXPECT_EQ(counts.withoutContext, 0) << "delete calls made with no GL context current\n"
                                        << counts.lines;
    if (mode.deletesWithGL) {
        EXPECT_GT(counts.withContext, 0) << "the counter saw no delete call at all\n"
                                         << counts.lines;
    } else {
        EXPECT_EQ(counts.withContext, 0) << counts.lines;
    }
    EXPECT_EQ(counts.unwatched, "") << "delete calls the counter does not wrap\n" << counts.lines;
    if (!HasFailure()) fs::remove_all(folder);
}

const std::vector<std::string> kWindow = {"--windowed", "--mode", "320x240"};
const std::vector<std::string> kStills = {"--shot", "100,4000", "--out",
                                          "stills", "--size",   "64x48"};
std::vector<std::string> Capture(const char* jobs) {
    return {"--capture", "video/show.mp4", "--to",  "2000",   "--fps",
            "10",        "--size",         "64x48", "--jobs", jobs};
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GlTeardownTest,
    ::testing::Values(Mode{"WindowEndedByEscape", kWindow, Ending::EscapeTap, true, 1, true},
                      Mode{"WindowEndedByHangup", kWindow, Ending::HangupSignal, true, 1, true},
                      Mode{"Stills", kStills, Ending::ByItself, true, 1, true},
                      Mode{"StillsWithoutDisplay", kStills, Ending::ByItself, false, 1, true},
                      Mode{"Capture", Capture("1"), Ending::ByItself, true, 1, true},
                      Mode{"CaptureInParts", Capture("2"), Ending::ByItself, true, 3, true},
                      Mode{
                          "Bench", {"--bench", "--size", "64x48"}, Ending::ByItself, true, 1, true},
                      Mode{"Check", {"--check"}, Ending::ByItself, true, 1, false}),
    [](const ::testing::TestParamInfo<Mode>& info) { return info.param.name; });

}  // namespace
