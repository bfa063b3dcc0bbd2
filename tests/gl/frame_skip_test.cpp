// Stills of an off-screen run that draws only the frames it reads back are byte for byte those of
// a run that draws every frame: a draw changes nothing that a later frame reads. Both runs play
// the build's forged data, each in a child process of its own, as the program would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "demo/demo_state.h"
#include "host/offscreen_show.h"
#include "support/scratch_folder.h"
#include "support/tiny_show.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFps = 30;

// Runs WriteStills on the data under base in a forked child; its exit status, or -1.
int StillsInChild(const fs::path& base, const std::vector<std::int64_t>& timesMs,
                  const fs::path& out, bool drawEveryFrame) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        Demo.BaseDirectory = base.string() + "/";
        OffscreenSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.rate = FrameRate{kFps, 1};
        settings.drawEveryFrame = drawEveryFrame;
        const int status = WriteStills(settings, timesMs, out.string());
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(status);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

TEST(FrameSkipTest, StillsOfARunThatDrawsOnlyTheFramesItWritesMatchARunThatDrawsThemAll) {
    const ScratchFolder folder;
    fs::copy(PARTYPLACE_DATA_DIR, folder.Root() / "data", fs::copy_options::recursive);
    // Times in routines 0 to 5 (at 30 frames a second 64000 and 64001 are two frames in a row):
    // the opening picture; the credits at a title's centre, at a timed flash and after beats of
    // window 0; the morvik sequence in routine 2, then going on in routine 3 after a flash, among
    // the beats of window 1, and under the next flash and title; the zelbra sequence going on
    // from routine 4 into routine 5, among the beats of window 2 and under a title.
    const std::vector<std::int64_t> times = {1500,  15000, 18400, 45000, 56000, 63500,
                                             64000, 64001, 69102, 90000, 98000, 101000};
    const fs::path skipping = folder.Root() / "skipping";
    const fs::path drawingAll = folder.Root() / "drawing_all";
    ASSERT_EQ(StillsInChild(folder.Root(), times, skipping, false), 0);
    ASSERT_EQ(StillsInChild(folder.Root(), times, drawingAll, true), 0);

    std::set<std::vector<std::uint8_t>> distinct;
    for (std::int64_t t : times) {
        const std::string name = "shot_" + std::to_string(t) + ".png";
        const std::vector<std::uint8_t> skipped = tiny_show::ReadFile(skipping / name);
        const std::vector<std::uint8_t> drawn = tiny_show::ReadFile(drawingAll / name);
        ASSERT_FALSE(drawn.empty()) << name;
        EXPECT_TRUE(skipped == drawn) << name << " differs between the two runs";
        distinct.insert(drawn);
    }
    // Each time shows a picture of its own, so the runs did play the show.
    EXPECT_EQ(distinct.size(), times.size());
}
