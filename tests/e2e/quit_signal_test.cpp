// Ctrl-C and SIGTERM as a user's terminal or session sends them to a windowed show while its
// loading screen is up (loading reads no window events): the first asks for the orderly end,
// which comes once loading is done, with status 0; a second ends the program at once, by the
// signal itself, without waiting for loading. While an "ERROR" box is up the first one ends the
// program, with the status 1 of the failure the box reports.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "process.h"
#include "support/private_display.h"
#include "support/tiny_show.h"

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* name;
    int signal;
    int count;          // signals sent, 100 ms apart
    int status;         // exit status; -1 when a signal ends it
    int endedBySignal;  // that signal, or 0
};

class QuitSignalTest : public ::testing::TestWithParam<Case> {};

TEST_P(QuitSignalTest, DuringLoading) {
    const Case& c = GetParam();
    const fs::path folder = MakeTempFolder("quit_signal");
    ASSERT_TRUE(tiny_show::WriteData(folder / "data"));
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    const PrivateDisplay display(folder);
    ASSERT_FALSE(display.Name().empty()) << display.Log();
    ChildProcess show((folder / "partyplace").string(), {"--windowed"},
                      {display.Variable(), "SDL_AUDIODRIVER=dummy"}, folder);
    // The loading screen's background stands alone for a second before loading begins.
    ASSERT_FALSE(display.WaitForWindowOf(show.Pid(), std::chrono::seconds(30)).empty())
        << show.Output();
    for (int i = 0; i < c.count; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(kill(show.Pid(), c.signal), 0) << "the show had ended before signal " << i + 1;
    }
    // Ended by the signal itself, the program cannot have waited for loading: the orderly end
    // exits with status 0. How soon is the system's affair (25 to 90 ms on a quiet machine; more
    // than a second while other processes keep the disk busy), so it is not timed here.
    EXPECT_EQ(show.Wait(std::chrono::seconds(60)), c.status) << show.Output();
    EXPECT_EQ(show.TermSignal(), c.endedBySignal) << show.Output();
    if (!HasFailure()) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalTest,
                         ::testing::Values(Case{"OneTermEndsInOrder", SIGTERM, 1, 0, 0},
                                           Case{"OneInterruptEndsInOrder", SIGINT, 1, 0, 0},
                                           Case{"TwoTermsEndAtOnce", SIGTERM, 2, -1, SIGTERM},
                                           Case{"TwoInterruptsEndAtOnce", SIGINT, 2, -1, SIGINT}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.name;
                         });

class ErrorBoxSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(ErrorBoxSignalTest, EndsTheBoxWithStatusOne) {
    const fs::path folder = MakeTempFolder("box_signal");
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    const PrivateDisplay display(folder, "1024x768x24");
    ASSERT_FALSE(display.Name().empty()) << display.Log();
    // A mode the screen does not have: "Unable To Run In Fullscreen!", then a second box.
    ChildProcess show((folder / "partyplace").string(), {"--mode", "800x600"},
                      {display.Variable(), "SDL_AUDIODRIVER=dummy"}, folder);
    const std::string box = display.WaitForWindowOf(show.Pid(), std::chrono::seconds(30));
    ASSERT_FALSE(box.empty()) << show.Output();
    EXPECT_EQ(display.Run("xdotool getwindowname " + box), "ERROR");
    ASSERT_EQ(kill(show.Pid(), GetParam()), 0);
    EXPECT_EQ(show.Wait(std::chrono::seconds(10)), 1) << show.Output();
    EXPECT_EQ(show.TermSignal(), 0) << show.Output();
    const std::string log = show.Output();
    EXPECT_NE(log.find("ERROR: Unable To Run In Fullscreen!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Program Will Now Quit"), std::string::npos) << "the first box stayed\n"
                                                                    << log;
    if (!HasFailure()) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Signals, ErrorBoxSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? "Term" : "Interrupt";
                         });

}  // namespace
