// Ctrl-C, SIGTERM and SIGHUP (the terminal closed) as a user's terminal or session sends them.
// To a windowed show while its loading screen is up (loading reads no window events): the first
// asks for the orderly end, which comes once loading is done, with status 0; a second ends the
// program at once, by the signal itself, without waiting for loading; a SIGHUP that the program
// started ignoring (nohup) is no request at all. To a capture, one process or in parts: it stops
// at its next frame and leaves a playable file of the frames written, with status 130. While an
// "ERROR" box is up the first one ends the program, with the status 1 of the failure the box
// reports.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/capture_support.h"
#include "process.h"
#include "support/private_display.h"
#include "support/tiny_show.h"

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* name;
    std::vector<int> signals;    // sent in this order, 100 ms apart
    bool startedIgnoringHangup;  // as under nohup
    int status;                  // exit status; -1 when a signal ends it
    int endedBySignal;           // that signal, or 0
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class QuitSignalTest : public ::testing::TestWithParam<Case> {};

TEST_P(QuitSignalTest, DuringLoading) {
    const Case& c = GetParam();
    const fs::path folder = MakeTempFolder("quit_signal");
    ASSERT_TRUE(tiny_show::WriteData(folder / "data"));
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    const PrivateDisplay display(folder);
    ASSERT_FALSE(display.Name().empty()) << display.Log();
    ChildProcess show((folder / "partyplace").string(), {"--windowed"},
                      {display.Variable(), "SDL_AUDIODRIVER=dummy"}, folder,
                      c.startedIgnoringHangup ? std::vector<int>{SIGHUP} : std::vector<int>{});
    // The loading screen's background stands alone for a second before loading begins.
    ASSERT_FALSE(display.WaitForWindowOf(show.Pid(), std::chrono::seconds(30)).empty())
        << show.Output();
    for (std::size_t i = 0; i < c.signals.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(kill(show.Pid(), c.signals[i]), 0)
            << "the show had ended before signal " << i + 1;
    }
    // Ended by the signal itself, the program cannot have waited for loading: the orderly end
    // exits with status 0. How soon is the system's affair (25 to 90 ms on a quiet machine; more
    // than a second while other processes keep the disk busy), so it is not timed here.
    EXPECT_EQ(show.Wait(std::chrono::seconds(60)), c.status) << show.Output();
    EXPECT_EQ(show.TermSignal(), c.endedBySignal) << show.Output();
    if (!HasFailure()) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, QuitSignalTest,
    ::testing::Values(Case{"OneTermEndsInOrder", {SIGTERM}, false, 0, 0},
                      Case{"OneInterruptEndsInOrder", {SIGINT}, false, 0, 0},
                      Case{"OneHangupEndsInOrder", {SIGHUP}, false, 0, 0},
                      Case{"TwoTermsEndAtOnce", {SIGTERM, SIGTERM}, false, -1, SIGTERM},
                      Case{"TwoInterruptsEndAtOnce", {SIGINT, SIGINT}, false, -1, SIGINT},
                      Case{"TwoHangupsEndAtOnce", {SIGHUP, SIGHUP}, false, -1, SIGHUP},
                      // The terminal closed, then the session ends what is left.
                      Case{"HangupThenTermEndAtOnce", {SIGHUP, SIGTERM}, false, -1, SIGTERM},
                      Case{"HangupUnderNohupIsNoRequest", {SIGHUP, SIGTERM}, true, 0, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

struct CaptureCase {
    const char* name;
    int signal;
    const char* jobs;
};

void PrintTo(const CaptureCase& c, std::ostream* out) { *out << c.name; }

class CaptureSignalTest : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureSignalTest, KeepsAPlayableFileOfTheFramesWritten) {
    const CaptureCase& c = GetParam();
    const fs::path folder = MakeTempFolder("capture_signal");
    ASSERT_TRUE(tiny_show::WriteData(folder / "data"));
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    const std::string video = (folder / "out/cut.mp4").string();
    ChildProcess show((folder / "partyplace").string(),
                      {"--capture", video, "--fps", "30", "--size", "160x120", "--jobs", c.jobs},
                      {"DISPLAY="}, folder);
    // Once frames from the first are being encoded.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!FirstFramesEncoded(folder / "out", c.jobs != std::string("1")) && show.Running() &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(kill(show.Pid(), c.signal), 0) << "the capture had ended\n" << show.Output();
    EXPECT_EQ(show.Wait(std::chrono::seconds(120)), 130) << show.Output();
    EXPECT_EQ(show.TermSignal(), 0) << show.Output();
    const std::string frames = CommandOutput(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
        "-of csv=p=0 '" +
        video + "'");
    ASSERT_FALSE(frames.empty()) << "not playable\n" << show.Output();
    EXPECT_GT(std::stoi(frames), 0);
    EXPECT_NE(show.Output().find("holds the " + frames + " frames written"), std::string::npos)
        << show.Output();
    if (!HasFailure()) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Signals, CaptureSignalTest,
                         ::testing::Values(CaptureCase{"Interrupt", SIGINT, "1"},
                                           CaptureCase{"Term", SIGTERM, "1"},
                                           CaptureCase{"Hangup", SIGHUP, "1"},
                                           CaptureCase{"InterruptInParts", SIGINT, "2"},
                                           CaptureCase{"HangupInParts", SIGHUP, "2"}),
                         [](const ::testing::TestParamInfo<CaptureCase>& info) {
                             return info.param.name;
                         });

class ErrorBoxSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(ErrorBoxSignalTest, EndsTheBoxWithStatusOne) {
    const fs::path folder = MakeTempFolder("box_signal");
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    fs::create_directory(folder / "data");  // empty: the boxes come before any loading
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

INSTANTIATE_TEST_SUITE_P(Signals, ErrorBoxSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM  ? "Term"
                                    : info.param == SIGINT ? "Interrupt"
                                                           : "Hangup";
                         });

}  // namespace
