// Content files that are not what they seem: special files in place of a content file, and
// files larger than their kind can be. platform::File refuses the first kind without waiting or
// reading, in the words every loader and --check use; every reader bounds the second by the most
// its kind can hold, refusing a file one byte larger and reading one of exactly that size.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "anim/camera_route.h"
#include "assets/image_buffer.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "support/warning_catcher.h"
#include "support/working_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs answer in a child process and returns what it returned, or a note that it gave no answer
// within the deadline (the child is then killed): an open or read that waits for good must fail
// the test, not hang it.
std::string AnswerWithin(std::chrono::seconds deadline,
                         const std::function<std::string()>& answer) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "(no pipe)";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string text = answer();
        const ssize_t written = write(pipeEnds[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string text;
    pollfd ready{pipeEnds[0], POLLIN, 0};
    const int deadlineMs = static_cast<int>(deadline.count() * 1000);
    if (poll(&ready, 1, deadlineMs) <= 0) {
        kill(child, SIGKILL);
        text = "(no answer within " + std::to_string(deadline.count()) + " s)";
    } else {
        char buffer[256];
        for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    return text;
}

class ContentFileTest : public ::testing::Test {
  protected:
    WorkingFolder folder;
};

TEST_F(ContentFileTest, SpecialFilesAreRefusedWithoutWaitingInTheWordsOfEveryLoader) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    fs::create_directory("folder");
    fs::create_symlink("/dev/zero", "zeros");
    fs::create_symlink("loop", "loop");
    fs::create_symlink("nowhere", "dangling");
    struct Case {
        const char* path;
        const char* failure;
    };
    const Case cases[] = {
        {"pipe", "not a regular file (a named pipe)"},  // no writer: a plain open waits for one
        {"zeros", "not a regular file (a device)"},     // a read that never ends
        {"folder", "not a regular file (a folder)"},
        {"loop", "a loop of symbolic links"},
        {"dangling", "missing"},
        {"absent", "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string failure = AnswerWithin(std::chrono::seconds(10), [&c] {
            platform::File file;
            std::vector<std::uint8_t> bytes;
            if (!file.Open(c.path, 1u << 20)) return file.Failure();
            file.ReadToEnd(bytes);
            return "opened and read " + std::to_string(bytes.size()) + " bytes";
        });
        EXPECT_EQ(failure, c.failure);
    }
}

TEST_F(ContentFileTest, AFileThatGrowsPastItsBoundWhileReadIsRefused) {
    std::ofstream("growing") << std::string(100, 'a');
    platform::File file;
    ASSERT_TRUE(file.Open("growing", 150));
    std::ofstream("growing", std::ios::app) << std::string(100, 'b');
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(file.ReadToEnd(bytes));
    EXPECT_EQ(file.Failure(), "too large (200 bytes; at most 150)");
    EXPECT_LE(bytes.size(), 151u) << "nothing is read beyond the byte that tells";
}

// What each reader warns about the file at path (the warnings' reasons, or the failure of a
// picture decode).
struct Reader {
    const char* name;
    std::uint64_t mostBytes;
    std::function<std::vector<std::string>(const char* path)> read;
    bool readAtTheBound;  // false where reading that many bytes costs the test too much
};

std::vector<std::string> Reasons(const WarningCatcher& catcher) {
    std::vector<std::string> reasons;
    for (const Warning& w : catcher.warnings) reasons.push_back(w.reason);
    return reasons;
}

const Reader kReaders[] = {
    {"scene", kMostSceneFileBytes,
     [](const char* path) {
         WarningCatcher catcher;
         Scene scene;
         scene.Parse(path, kPortableNodeDepth);
         return Reasons(catcher);
     },
     true},
    {"camera file", kMostCameraFileBytes,
     [](const char* path) {
         WarningCatcher catcher;
         CameraPath camera;
         camera.LoadFile(path);
         return Reasons(catcher);
     },
     true},
    {"route text", kMostRouteTextBytes,
     [](const char* path) {
         WarningCatcher catcher;
         ReadCameraTimes(path);
         return Reasons(catcher);
     },
     true},
    {"picture", kMostPictureFileBytes,
     [](const char* path) {
         std::string failure;
         DecodePicture(path, PixelLayout::Own, &failure);
         return std::vector<std::string>{failure};
     },
     false},
};

TEST_F(ContentFileTest, EveryReaderRefusesAFileLargerThanItsKindCanBe) {
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        // Sparse: zeros that take no room on the disk (a 40 GB one once ended --check and --shot
        // with std::bad_alloc).
        fs::remove("big");
        std::ofstream("big").close();
        fs::resize_file("big", reader.mostBytes + 1);
        EXPECT_EQ(
            reader.read("big"),
            std::vector<std::string>{"too large (" + std::to_string(reader.mostBytes + 1) +
                                     " bytes; at most " + std::to_string(reader.mostBytes) + ")"});
        if (!reader.readAtTheBound) continue;
        fs::resize_file("big", reader.mostBytes);
        for (const std::string& reason : reader.read("big")) {
            EXPECT_EQ(reason.find("too large"), std::string::npos) << reason;
        }
    }
}

}  // namespace
