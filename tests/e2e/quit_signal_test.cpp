// Ctrl-C and SIGTERM as a user's terminal or session sends them to a windowed show while its
// loading screen is up (loading reads no window events): the first asks for the orderly end,
// which comes once loading is done, with status 0; a second ends the program at once, by the
// signal itself, without waiting for loading.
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
    const auto sent = std::chrono::steady_clock::now();
    const int status = show.Wait(std::chrono::seconds(60));
    const auto took = std::chrono::steady_clock::now() - sent;
    EXPECT_EQ(status, c.status) << show.Output();
    EXPECT_EQ(show.TermSignal(), c.endedBySignal) << show.Output();
    if (c.endedBySignal != 0) {
        EXPECT_LT(took, std::chrono::milliseconds(500)) << "a second signal must not wait";
    }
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

}  // namespace
