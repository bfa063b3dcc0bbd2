// A capture shared by machines: the part record's text both ways, which part a run takes from
// --part K/N or a scheduler's environment, the options, and the join's checks of a set of parts.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/capture/join_parts.h"
#include "host/capture/part_number.h"
#include "host/capture/part_record.h"
#include "host/options.h"
#include "support/parse_command_line.h"

namespace {

// Part number of 3 of a capture of 2 s at 30 fps from the show's start (60 frames, cut 20 each).
PartRecord Part(int number) {
    // Shutter, texture filter and msaa are not set here and keep the defaults of PartRecord, which
    // the expected texts further down rely on.
    PartRecord record;
    record.version = "0.1.0";
    record.width = 320;
    record.height = 240;
    record.rate = FrameRate{30, 1};
    record.codec = "h264";
    record.crf = 0;
    record.fromMs = 0;
    record.toMs = 2000;
    record.partCount = 3;
    record.partNumber = number;
    // Frames count from 0 while parts count from 1: part 1 starts at frame 0, part 2 at 20 and
    // part 3 at 40.
    record.firstFrame = (number - 1) * 20;
    record.frameCount = 20;
    // Frame 45 lies in part 3, which covers 40 to 59, so that record alone carries it. The other
    // parts hold -1 for no music start.
    record.musicStartFrame = number == 3 ? 45 : -1;
    return record;
}

// The playable frame count is set to what the record declares, so the file counts as whole; the
// short case below lowers it afterwards.
PartFile File(const std::string& path, const PartRecord& record) {
    return {path, record, record.frameCount};
}

}  // namespace

// Writing, parsing and writing again must give the same text. CaptureDifference skips the values
// that belong to one part, such as its number and first frame, so those are compared one by one.
TEST(PartRecordTest, TextReadsBackAsTheSameRecord) {
    PartRecord record = Part(2);
    record.fromMs = 54500;
    record.toMs = 9000000000LL;  // past 32 bits
    record.musicStartFrame = -1;
    const std::optional<PartRecord> back = ParsePartRecord(PartRecordText(record));
    ASSERT_TRUE(back) << PartRecordText(record);
    EXPECT_EQ(PartRecordText(*back), PartRecordText(record));
    EXPECT_EQ(CaptureDifference(*back, record), "");
    EXPECT_EQ(back->toMs, 9000000000LL);
    EXPECT_EQ(back->partNumber, 2);
    EXPECT_EQ(back->firstFrame, 20);
    EXPECT_EQ(back->frameCount, 20);
    EXPECT_EQ(back->musicStartFrame, -1);
    EXPECT_EQ(back->version, "0.1.0");
    EXPECT_EQ(back->codec, "h264");
}

// The picture options travel from the record to text, back to a record and then into the capture
// settings. Neither value is the default, so an option lost on the way would show.
TEST(PartRecordTest, PictureOptionsReadBackAndGoBackIntoTheSettings) {
    PartRecord record = Part(1);
    record.textureFilter = TextureFilter::Anisotropic;
    record.msaa = 8;
    const std::optional<PartRecord> back = ParsePartRecord(PartRecordText(record));
    ASSERT_TRUE(back) << PartRecordText(record);
    const CaptureSettings settings = SettingsOf(*back);
    EXPECT_EQ(settings.frames.textureFilter, TextureFilter::Anisotropic);
    EXPECT_EQ(settings.frames.msaa, 8);
}

// Each text spoils one thing in a record that parses, so a refusal can be put down to that change.
TEST(PartRecordTest, TextThatIsNotARecordIsRefused) {
    const std::string good = PartRecordText(Part(1));
    // Replaces the first occurrence of a piece of the good text. If the piece is not found,
    // std::string::replace throws std::out_of_range, so a change in the text's wording fails the
    // test instead of leaving the good text unaltered.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Parsing is strict about layout as well as values: the fields must be complete, in the fixed
    // order and with nothing after them. Numbers are checked for range too: part=4 exceeds the
    // count of 3, and 99999999999 is above the largest 32-bit int, 2147483647.
    const std::string cases[] = {
        "",
        "encoded by somebody else",
        replaced("partyplace-part", "otherprogram-part"),
        replaced(" crf=0", ""),                                    // a field missing
        good + " extra=1",                                         // a field too many
        replaced("fps=30", "fps=thirty"),                          // not a number
        replaced("fps=30", "fps=0"),                               // no rate
        replaced("filter=bilinear", "filter=cubic"),               // no such filter
        replaced("part=1", "part=4"),                              // beyond the count
        replaced("part=1", "part=0"),                              // counted from 1
        replaced("frames=20", "frames=0"),                         // an empty part
        replaced("width=320", "width=99999999999"),                // past an int
        replaced("width=320 height=240", "height=240 width=320"),  // another layout
    };
    for (const std::string& text : cases) EXPECT_FALSE(ParsePartRecord(text)) << text;
    // The unspoiled text has to parse; otherwise the refusals above could share a cause that has
    // nothing to do with the changes.
    EXPECT_TRUE(ParsePartRecord(good)) << good;
}

// The message gives the first argument's value and then the second's, as in "width 640, not 320".
// Values that may differ between parts of one capture, such as part number, first frame and music
// start, give an empty text.
TEST(PartRecordTest, DifferenceNamesTheFirstSettingOfAnotherCapture) {
    // The lambdas capture nothing, so they convert to plain function pointers and each row can
    // hold its own change.
    struct Case {
        void (*change)(PartRecord&);
        std::string difference;
    } cases[] = {
        {[](PartRecord&) {}, ""},
        {[](PartRecord& r) {
             r.partNumber = 2;
             r.firstFrame = 20;
         },
         ""},  // the part's own
        {[](PartRecord& r) { r.musicStartFrame = 45; }, ""},
        {[](PartRecord& r) { r.version = "0.2.0"; }, "version 0.2.0, not 0.1.0"},
        {[](PartRecord& r) { r.width = 640; }, "width 640, not 320"},
        {[](PartRecord& r) {
             r.rate = FrameRate{60000, 1001};
         },
         "fps 60000/1001, not 30/1"},
        {[](PartRecord& r) { r.codec = "hevc"; }, "codec hevc, not h264"},
        {[](PartRecord& r) { r.crf = 18; }, "crf 18, not 0"},
        {[](PartRecord& r) { r.shutter = 0.25; }, "shutter 0.25, not 0.5"},
        {[](PartRecord& r) { r.textureFilter = TextureFilter::Trilinear; },
         "filter trilinear, not bilinear"},
        {[](PartRecord& r) { r.msaa = 4; }, "msaa 4, not 0"},
        {[](PartRecord& r) { r.toMs = 3000; }, "to 3000, not 2000"},
        {[](PartRecord& r) { r.partCount = 4; }, "parts 4, not 3"},
    };
    for (const Case& c : cases) {
        // A new record for each row keeps the changes from adding up; with two differences only
        // the first would be named.
        PartRecord other = Part(1);
        c.change(other);
        EXPECT_EQ(CaptureDifference(other, Part(1)), c.difference);
    }
}

// A number taken from a scheduler is turned into one that counts from 1: under Slurm it is ID -
// MIN + 1, for a completion index it is the index + 1. With ID 5, MIN 4 and MAX 7 and no count
// given, that makes part 5 - 4 + 1 = 2 of 7 - 4 + 1 = 4.
TEST(PartNumberTest, GivenOrFromASchedulersEnvironment) {
    using Environment = std::map<std::string, std::string>;
    // A count written as auto/N has to agree with the one Slurm gives, so auto/4 in an array of 3
    // is refused. A completion index comes without a count, so there N is required. An array with
    // a step is refused because its range and count disagree: 1 to 9 spans 9 numbers for 3 tasks.
    // With the variables of both schedulers set, neither is preferred.
    struct Case {
        std::string text;
        Environment environment;
        int number, count;    // 0 of 0: refused
        std::string problem;  // a word of the one line that says why
    } cases[] = {
        {"2/3", {}, 2, 3, ""},
        {"1/1", {}, 1, 1, ""},
        {"0/3", {}, 0, 0, "from 1 to N"},
        {"4/3", {}, 0, 0, "from 1 to N"},
        {"2", {}, 0, 0, "not K/N"},
        {"2/3/4", {}, 0, 0, "not K/N"},
        {"auto", {}, 0, 0, "neither"},
        // sbatch --array=1-3 and --array=0-2: the lowest task is part 1.
        {"auto",
         {{"SLURM_ARRAY_TASK_ID", "3"},
          {"SLURM_ARRAY_TASK_COUNT", "3"},
          {"SLURM_ARRAY_TASK_MIN", "1"},
          {"SLURM_ARRAY_TASK_MAX", "3"}},
         3,
         3,
         ""},
        {"auto",
         {{"SLURM_ARRAY_TASK_ID", "0"},
          {"SLURM_ARRAY_TASK_COUNT", "3"},
          {"SLURM_ARRAY_TASK_MIN", "0"},
          {"SLURM_ARRAY_TASK_MAX", "2"}},
         1,
         3,
         ""},
        {"auto",
         {{"SLURM_ARRAY_TASK_ID", "5"},
          {"SLURM_ARRAY_TASK_MIN", "4"},
          {"SLURM_ARRAY_TASK_MAX", "7"}},
         2,
         4,
         ""},  // no count: MAX - MIN + 1
        {"auto/3",
         {{"SLURM_ARRAY_TASK_ID", "2"},
          {"SLURM_ARRAY_TASK_COUNT", "3"},
          {"SLURM_ARRAY_TASK_MIN", "1"}},
         2,
         3,
         ""},
        {"auto/4",
         {{"SLURM_ARRAY_TASK_ID", "2"},
          {"SLURM_ARRAY_TASK_COUNT", "3"},
          {"SLURM_ARRAY_TASK_MIN", "1"}},
         0,
         0,
         "not 4"},
        // --array=1-9:4 runs tasks 1, 5 and 9: three tasks, but not a run of numbers.
        {"auto",
         {{"SLURM_ARRAY_TASK_ID", "5"},
          {"SLURM_ARRAY_TASK_COUNT", "3"},
          {"SLURM_ARRAY_TASK_MIN", "1"},
          {"SLURM_ARRAY_TASK_MAX", "9"}},
         0,
         0,
         "without a step"},
        {"auto", {{"SLURM_ARRAY_TASK_ID", "2"}}, 0, 0, "SLURM_ARRAY_TASK_MIN"},
        {"auto",
         {{"SLURM_ARRAY_TASK_ID", "two"},
          {"SLURM_ARRAY_TASK_COUNT", "3"},
          {"SLURM_ARRAY_TASK_MIN", "1"}},
         0,
         0,
         "not a whole number"},
        {"auto",
         {{"SLURM_ARRAY_TASK_ID", "7"},
          {"SLURM_ARRAY_TASK_COUNT", "3"},
          {"SLURM_ARRAY_TASK_MIN", "1"}},
         0,
         0,
         "outside"},
        // A Kubernetes Indexed Job: indices from 0, the count given.
        {"auto/3", {{"JOB_COMPLETION_INDEX", "0"}}, 1, 3, ""},
        {"auto/3", {{"JOB_COMPLETION_INDEX", "2"}}, 3, 3, ""},
        {"auto/3", {{"JOB_COMPLETION_INDEX", "3"}}, 0, 0, "from 0 to 2"},
        {"auto", {{"JOB_COMPLETION_INDEX", "1"}}, 0, 0, "auto/N"},
        {"auto/3", {{"JOB_COMPLETION_INDEX", "1"}, {"SLURM_ARRAY_TASK_ID", "1"}}, 0, 0, "both"},
        {"auto/0", {{"JOB_COMPLETION_INDEX", "0"}}, 0, 0, "N must be"},
    };
    for (const Case& c : cases) {
        // The lookup answers from the row's map instead of the process environment, so the result
        // does not depend on where the tests run. As with getenv, null means not set. The returned
        // pointer stays valid because the map belongs to the table, which outlives the call.
        const EnvironmentLookup env = [&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        std::string problem;
        const std::optional<PartNumber> part = ParsePartNumber(c.text, env, problem);
        const std::string line = c.text + " with " + ::testing::PrintToString(c.environment);
        // A count of 0 cannot belong to a real part, so it marks the rows that must be refused.
        // For those the problem has to contain the given words and fit on one line.
        if (c.count == 0) {
            EXPECT_FALSE(part) << line;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << line << ": " << problem;
            EXPECT_EQ(problem.find('\n'), std::string::npos) << line;
            continue;
        }
        // ASSERT is needed here because the lines below dereference the optional.
        ASSERT_TRUE(part) << line << ": " << problem;
        EXPECT_EQ(part->number, c.number) << line;
        EXPECT_EQ(part->count, c.count) << line;
    }
}

// A part belongs to a capture, so --part without --capture is refused with status 2, as is --part
// together with --jobs or --join together with --capture. A number beyond its count, such as 4/3,
// already fails while the options are parsed, before a capture could start.
TEST(CaptureOptionsTest, PartsAndJoinAreCheckedAndKept) {
    struct Case {
        std::vector<std::string> args;
        // A status is the exit code with which the program should end at once; an empty one means
        // that it goes on with the parsed options.
        std::optional<int> status;  // nothing: parsed
        int partNumber, partCount;
        // The output path is counted too: --join with OUT and two parts gives 3. A plain capture
        // leaves this at 0.
        std::size_t joinPaths;
    } cases[] = {
        {{"--capture", "/tmp/p2.mp4", "--part", "2/3"}, std::nullopt, 2, 3, 0},
        {{"--part", "2/3"}, 2, 0, 0, 0},  // a part is a capture's
        {{"--capture", "/tmp/p2.mp4", "--part", "2/3", "--jobs", "2"}, 2, 0, 0, 0},
        {{"--capture", "/tmp/p2.mp4", "--part", "4/3"}, 2, 0, 0, 0},
        {{"--join", "/tmp/all.mp4", "/tmp/p1.mp4", "/tmp/p2.mp4"}, std::nullopt, 0, 0, 3},
        {{"--join", "/tmp/all.mp4"}, 2, 0, 0, 0},  // OUT and at least one part
        {{"--join", "/tmp/all.mp4", "/tmp/p1.mp4", "--capture", "/tmp/x.mp4"}, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // New options for each row, so that a value from an earlier command line cannot pass for
        // one that was parsed here.
        Options options;
        const std::string line = ::testing::PrintToString(c.args);
        EXPECT_EQ(ParseCommandLine(c.args, options).status, c.status) << line;
        // After a refusal the options are not looked at, since parsing may have stopped partway.
        if (c.status) continue;
        EXPECT_EQ(options.partNumber, c.partNumber) << line;
        EXPECT_EQ(options.partCount, c.partCount) << line;
        EXPECT_EQ(options.joinPaths.size(), c.joinPaths) << line;
    }
}

// The checks cover the set as a whole: the parts present, their settings, the frames they cover
// and the frames their files can play. The order in which the files are given does not matter.
TEST(JoinCheckTest, OnlyEveryPartOfOneCaptureOnceAndWholeJoins) {
    const PartFile p1 = File("p1.mp4", Part(1));
    const PartFile p2 = File("p2.mp4", Part(2));
    const PartFile p3 = File("p3.mp4", Part(3));
    PartRecord wider = Part(2);
    wider.width = 640;
    PartRecord late = Part(2);  // frames 22 to 41: 20 and 21 in no part, 40 and 41 twice
    late.firstFrame = 22;
    PartRecord early = Part(3);  // frames 38 to 57
    early.firstFrame = 38;
    PartRecord longer = Part(3);  // frames 40 to 61, past the capture's 59
    longer.frameCount = 22;
    PartFile shortFile = p2;
    // The record still declares 20 frames, but the file plays 18, as when writing was cut off. The
    // record alone cannot show this, which is why PartFile carries the playable count separately.
    shortFile.playableFrames = 18;
    // It has as many playable frames as a real part, so the missing record is the one reason to
    // refuse it.
    const PartFile unrecorded{"other.mp4", std::nullopt, 20};

    // Coverage follows from first frame and count. Part 1 ends at 19, so a next part from 22
    // leaves 20 to 21 uncovered; part 2 ends at 39, so one from 38 repeats 38 to 39. A last part
    // of 22 frames from 40 ends at 40 + 22 - 1 = 61, while 2 s at 30 fps end at frame 59.
    struct Case {
        const char* name;
        std::vector<PartFile> parts;
        std::string problem;  // empty: joins, in order p1, p2, p3
    } cases[] = {
        {"fine", {p1, p2, p3}, ""},
        {"fine in any order", {p3, p1, p2}, ""},
        {"missing", {p1, p3}, "part 2 of 3 is missing"},
        {"doubled", {p1, p2, p2, p3}, "p2.mp4 and p2.mp4 are both part 2 of 3"},
        {"other settings",
         {p1, File("wide.mp4", wider), p3},
         "wide.mp4 is of another capture than p1.mp4: width 640, not 320"},
        {"gap",
         {p1, File("late.mp4", late), p3},
         "frames 20 to 21 are in no part: a gap before late.mp4 (part 2 of 3)"},
        {"overlap",
         {p1, p2, File("early.mp4", early)},
         "early.mp4 (part 3 of 3) overlaps p2.mp4: frames 38 to 39 twice"},
        {"past the end",
         {p1, p2, File("long.mp4", longer)},
         "long.mp4 ends with frame 61, but the capture with frame 59"},
        {"short", {p1, shortFile, p3}, "p2.mp4 (part 2 of 3) plays 18 of its 20 frames"},
        {"no record", {p1, unrecorded, p3}, "other.mp4 is not a part made by --part"},
    };
    for (const Case& c : cases) {
        // On success this receives indices into the given parts, sorted by part number: for p3,
        // p1, p2 it is 1, 2, 0. The files can then be joined in that order without moving the
        // list.
        std::vector<std::size_t> order;
        const std::string problem = CheckParts(c.parts, order);
        if (c.problem.empty()) {
            EXPECT_EQ(problem, "") << c.name;
            ASSERT_EQ(order.size(), 3u) << c.name;
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_EQ(c.parts[order[i]].record->partNumber, static_cast<int>(i + 1)) << c.name;
            continue;
        }
        // The comparison covers the beginning of the message, so CheckParts may add more after it,
        // such as advice on what to do.
        EXPECT_EQ(problem.compare(0, c.problem.size(), c.problem), 0) << c.name << ": " << problem;
        // A refused set must leave no order behind, so a caller that used it regardless would find
        // nothing to join.
        EXPECT_TRUE(order.empty()) << c.name;
    }
}
