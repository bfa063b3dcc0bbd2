// A capture shared by machines end to end: parts made by --part K/N, by hand or by the tasks of
// a real Slurm job array (--part auto), joined by --join into the very frames and sound of a
// one-process capture of the same range; and joins that are refused, naming the part at fault
// and leaving every file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/capture_support.h"
#include "e2e/process.h"
#include "support/local_slurm.h"

namespace fs = std::filesystem;

namespace {

// 1.5 s across the start of routine 2 at 55 s, where the pictures change from frame to frame;
// lossless (FFV1 in Matroska), so that decoded frames are the rendered ones wherever the parts
// are cut.
std::vector<std::string> CaptureArgs(const std::string& video) {
    return {"--capture", video,   "--from", "54500",  "--to",
            "56000",     "--fps", "30",     "--size", "320x240"};
}
constexpr int kFrames = 45;

// Per frame of the stream ("v" or "a"), its timestamp and the hash of its decoded data.
std::string FrameHashes(const std::string& video, const std::string& stream) {
    return CommandOutput("ffmpeg -loglevel error -i '" + video + "' -map 0:" + stream +
                         " -f framemd5 - | grep -v '^#'");
}

// Where two lists of frame hashes part: empty when they are the same, else the first line
// that differs in each (or the count of lines, when one list is a start of the other).
std::string FirstDifference(const std::string& joined, const std::string& reference) {
    std::istringstream a(joined), b(reference);
    std::string lineA, lineB;
    for (int frame = 0;; ++frame) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) return {};
        if (moreA != moreB || lineA != lineB) {
            return "frame " + std::to_string(frame) + ": joined '" + (moreA ? lineA : "(none)") +
                   "', one process '" + (moreB ? lineB : "(none)") + "'";
        }
    }
}

std::string Comment(const std::string& video) {
    return CommandOutput(
        "ffprobe -v quiet -show_entries format_tags=comment -of "
        "default=noprint_wrappers=1:nokey=1 '" +
        video + "'");
}

}  // namespace

// The forged show, a one-process capture of the range, and its two parts made by --part.
class CapturePartsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new fs::path(ForgedShow("capture_parts"));
        std::string log;
        oneStatus_ = RunCapture(*folder_, WithJobs(CaptureArgs(One()), "1"), &log);
        setUpLog_ += log;
        for (int k = 1; k <= 2; ++k) {
            std::vector<std::string> args = CaptureArgs(PartPath(k));
            args.insert(args.end(), {"--part", std::to_string(k) + "/2"});
            partStatus_[k - 1] = RunCapture(*folder_, args, &log);
            setUpLog_ += log;
        }
    }
    static void TearDownTestSuite() {
        fs::remove_all(*folder_);
        delete folder_;
    }
    void SetUp() override {
        ASSERT_EQ(oneStatus_, 0) << setUpLog_;
        ASSERT_EQ(partStatus_[0], 0) << setUpLog_;
        ASSERT_EQ(partStatus_[1], 0) << setUpLog_;
    }

    static std::vector<std::string> WithJobs(std::vector<std::string> args, const char* jobs) {
        args.insert(args.end(), {"--jobs", jobs});
        return args;
    }
    static std::string One() { return (*folder_ / "one/show.mkv").string(); }
    static std::string PartPath(int k) {
        return (*folder_ / "parts" / ("part" + std::to_string(k) + ".mkv")).string();
    }

    static fs::path* folder_;
    static int oneStatus_;
    static int partStatus_[2];
    static std::string setUpLog_;
};
fs::path* CapturePartsTest::folder_ = nullptr;
int CapturePartsTest::oneStatus_ = -1;
int CapturePartsTest::partStatus_[2] = {-1, -1};
std::string CapturePartsTest::setUpLog_;

TEST_F(CapturePartsTest, TwoPartsJoinedAreTheFramesAndSoundOfOneProcess) {
    // Each part: the video alone, its half of the frames, its record.
    const int frames[] = {22, 23};
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE("part " + std::to_string(k));
        EXPECT_FALSE(HasSound(PartPath(k)));
        EXPECT_EQ(PlayableFrames(PartPath(k)), frames[k - 1]);
        const std::string comment = Comment(PartPath(k));
        EXPECT_NE(comment.find(" parts=2 part=" + std::to_string(k) + " "), std::string::npos)
            << comment;
    }
    const std::string joined = (*folder_ / "joined/show.mkv").string();
    std::string log;
    // The parts in any order.
    ASSERT_EQ(RunCapture(*folder_, {"--join", joined, PartPath(2), PartPath(1)}, &log), 0) << log;
    const std::string reference = FrameHashes(One(), "v");
    EXPECT_EQ(std::count(reference.begin(), reference.end(), '\n'), kFrames - 1);
    EXPECT_EQ(FirstDifference(FrameHashes(joined, "v"), reference), "");
    // The music placed as the one process placed it.
    ASSERT_TRUE(HasSound(joined));
    EXPECT_EQ(FirstDifference(FrameHashes(joined, "a"), FrameHashes(One(), "a")), "");
    // Only the output beside the output; the parts stay.
    EXPECT_EQ(FilesIn(fs::path(joined).parent_path()), std::vector<std::string>{"show.mkv"});
    EXPECT_EQ(FilesIn(*folder_ / "parts"), (std::vector<std::string>{"part1.mkv", "part2.mkv"}));
}

TEST_F(CapturePartsTest, JoinRefusesPartsThatAreNotOneWholeCaptureAndTouchesNothing) {
    const fs::path made = *folder_ / "made";
    fs::create_directories(made);
    // Part 2 cut short, and part 2 with the record of a capture at another chroma: the same
    // file but for what the join reads.
    const std::string shortPart = (made / "short.mkv").string();
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -i '" + PartPath(2) +
                           "' -map 0 -c copy -frames:v 10 '" + shortPart + "'")
                              .c_str()),
              0);
    std::string otherRecord = Comment(PartPath(2));
    otherRecord.replace(otherRecord.find(" chroma=420 "), 12, " chroma=444 ");
    const std::string other = (made / "other.mkv").string();
    ASSERT_EQ(
        std::system(("ffmpeg -loglevel error -i '" + PartPath(2) +
                     "' -map 0 -c copy -metadata comment='" + otherRecord + "' '" + other + "'")
                        .c_str()),
        0);
    const std::string p1 = PartPath(1);
    const std::string p2 = PartPath(2);
    struct Case {
        const char* name;
        std::vector<std::string> parts;
        std::string line;  // what the one line says
    } cases[] = {
        {"missing", {p1}, "part 2 of 2 is missing"},
        {"doubled", {p1, p2, p1}, p1 + " and " + p1 + " are both part 1 of 2"},
        {"another capture",
         {p1, other},
         other + " is of another capture than " + p1 + ": chroma 444"},
        {"short", {p1, shortPart}, shortPart + " (part 2 of 2) plays 10 of its 23 frames"},
        {"no record", {p1, One()}, One() + " is not a part made by --part"},
    };
    const std::vector<std::string> before = FilesIn(*folder_ / "parts");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = *folder_ / ("refused_" + std::string(c.name)) / "show.mkv";
        std::vector<std::string> args{"--join", out.string()};
        args.insert(args.end(), c.parts.begin(), c.parts.end());
        std::string log;
        EXPECT_EQ(RunCapture(*folder_, args, &log), 1) << log;
        EXPECT_EQ(log.rfind("partyplace: --join: " + c.line, 0), 0u) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_FALSE(fs::exists(out.parent_path())) << "nothing made";
    }
    EXPECT_EQ(FilesIn(*folder_ / "parts"), before);
    EXPECT_EQ(PlayableFrames(p2), 23) << "the parts are as they were";
}

TEST_F(CapturePartsTest, SlurmArrayOfThreePartsJoinsIntoTheFramesOfOneProcess) {
    LocalSlurm slurm(*folder_ / "slurm");
    if (!slurm.Problem().empty()) GTEST_SKIP() << "Slurm could not start here: " << slurm.Problem();
    std::string args;
    for (const std::string& arg : CaptureArgs("slurm/part$SLURM_ARRAY_TASK_ID.mkv"))
        args += " " + arg;
    ChildProcess sbatch("/usr/bin/sbatch",
                        {"--array=1-3", "--wait", "--chdir=" + folder_->string(),
                         "--output=" + (*folder_ / "slurm/task%a.log").string(),
                         "--wrap=exec ./partyplace" + args + " --part auto"},
                        slurm.Environment(), *folder_);
    ASSERT_EQ(sbatch.Wait(std::chrono::seconds(500)), 0)
        << sbatch.Output() << CommandOutput("cat '" + folder_->string() + "'/slurm/task*.log")
        << slurm.Log();
    const std::string joined = (*folder_ / "slurm/show.mkv").string();
    std::string log;
    ASSERT_EQ(RunCapture(*folder_,
                         {"--join", joined, (*folder_ / "slurm/part3.mkv").string(),
                          (*folder_ / "slurm/part1.mkv").string(),
                          (*folder_ / "slurm/part2.mkv").string()},
                         &log),
              0)
        << log;
    EXPECT_NE(Comment((*folder_ / "slurm/part2.mkv").string()).find(" parts=3 part=2 "),
              std::string::npos);
    EXPECT_EQ(FirstDifference(FrameHashes(joined, "v"), FrameHashes(One(), "v")), "");
    EXPECT_EQ(FirstDifference(FrameHashes(joined, "a"), FrameHashes(One(), "a")), "");
}
