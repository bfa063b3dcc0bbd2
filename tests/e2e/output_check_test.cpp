// Outputs that cannot be written: --out folders and --capture files are tried before anything is
// loaded, and the one line printed names the path and the system's reason; a --capture whose
// kind of file the program cannot write is refused before that. The cases fail for root too (no
// permission bits involved).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "process.h"

namespace fs = std::filesystem;

TEST(OutputCheckTest, UnwritableOutputIsNamedBeforeAnythingLoads) {
    // A program folder with an empty data folder: any loading would warn about every file it
    // misses.
    const fs::path folder = MakeTempFolder("output");
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    fs::create_directory(folder / "data");
    const std::string plainFile = (folder / "notes.txt").string();
    std::ofstream(plainFile) << "a file, not a folder\n";
    const fs::path folderNamedAsVideo = folder / "clips.mp4";
    fs::create_directory(folderNamedAsVideo);
    struct Case {
        std::vector<std::string> args;
        std::string path, reason;
    } cases[] = {
        {{"--shot", "100", "--out", "/proc/nope"}, "/proc/nope", "No such file or directory"},
        {{"--shot", "100", "--out", "/proc"}, "/proc", "No such file or directory"},
        {{"--shot", "100", "--out", plainFile}, plainFile, "Not a directory"},
        {{"--shot", "100", "--out", plainFile + "/stills"},
         plainFile + "/stills",
         "Not a directory"},
        {{"--capture", "/proc/nope.mp4"}, "/proc/nope.mp4", "No such file or directory"},
        {{"--capture", "/proc/nope/x.mp4"}, "/proc/nope/x.mp4", "No such file or directory"},
        {{"--capture", plainFile + "/x.mp4"}, plainFile + "/x.mp4", "Not a directory"},
        {{"--capture", folderNamedAsVideo.string()}, folderNamedAsVideo.string(), "Is a directory"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--size", "64x48", "--stats"});
        ChildProcess show((folder / "partyplace").string(), args, {}, folder);
        EXPECT_EQ(show.Wait(std::chrono::seconds(60)), 1) << c.path;
        const std::string output = show.Output();
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1)
            << c.path << ": one line, and no loading before it:\n"
            << output.substr(0, 1000);
        EXPECT_NE(output.find(c.path + ": " + c.reason), std::string::npos)
            << c.path << ":\n"
            << output.substr(0, 1000);
    }
    EXPECT_EQ(std::ifstream(plainFile).peek(), 'a') << "the file in the way is left as it was";
    fs::remove_all(folder);
}

TEST(OutputCheckTest, OutputThatCannotBeWrittenIsRefusedBeforeAnythingLoads) {
    // No data folder at all: anything past the options would say the content is missing.
    const fs::path folder = MakeTempFolder("refused");
    fs::copy_file(PARTYPLACE_BINARY, folder / "partyplace");
    struct Case {
        std::vector<std::string> args;
        std::string line;  // a part of the one line printed
    } cases[] = {
        {{"--capture", "out/f_%05d.jpg"}, "cannot write .jpg files; the outputs are FILE.mp4"},
        {{"--capture", "out/show.webm"}, "cannot write .webm files"},
        {{"--capture", "out/still.png"}, "needs the frame's number in its name"},
        {{"--capture", "out/show.mp4", "--crf", "0"}, "write FILE.mkv for a lossless capture"},
        {{"--capture", "out/show.mp4", "--codec", "prores"}, "written into .mov files, not .mp4"},
        {{"--capture", "out/show.mkv", "--chroma", "444"}, "FFV1 is lossless and takes neither"},
        {{"--capture", "out/music.wav", "--codec", "h264"}, "the music alone is written as it is"},
        {{"--capture", "out/frames/f_%06d.png", "--jobs", "2"}, "rendered in one process"},
    };
    for (const Case& c : cases) {
        const std::string line = ::testing::PrintToString(c.args);
        ChildProcess show((folder / "partyplace").string(), c.args, {}, folder);
        EXPECT_EQ(show.Wait(std::chrono::seconds(60)), 2) << line;
        const std::string output = show.Output();
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << line << ":\n" << output;
        EXPECT_NE(output.find("partyplace: "), std::string::npos) << line << ":\n" << output;
        EXPECT_NE(output.find(c.line), std::string::npos) << line << ":\n" << output;
        // Nothing made: not even the output's folder, so no file, lock or work folder in it.
        EXPECT_FALSE(fs::exists(folder / "out")) << line;
    }
    fs::remove_all(folder);
}
