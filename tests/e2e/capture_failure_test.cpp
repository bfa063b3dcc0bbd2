// Captures that fail, and captures side by side, end to end: a music file the capture cannot
// use, a music pass or a first pass that finds the disk full (a tmpfs the test mounts in a mount
// namespace of its own) or a write that fails (/dev/full), an encoder killed, a part that fails,
// two captures of one file, a capture killed with its parts running, and option values that used
// to crash the program. What a failed capture keeps is checked as a player sees it (ffprobe).
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/capture_support.h"
#include "e2e/process.h"

namespace fs = std::filesystem;

namespace {

// A tmpfs of the given size mounted on folder, seen only by this test process and the programs
// it starts (a mount namespace of its own; a user namespace too when not root). Refusal() says
// why not when the machine does not allow it.
class SmallDisk {
  public:
    SmallDisk(const fs::path& folder, int megabytes) : folder_(folder) {
        fs::create_directories(folder);
        if (unshare(CLONE_NEWNS) != 0 && !EnterUserNamespace()) {
            refusal_ = std::string("no mount namespace: ") + std::strerror(errno);
            return;
        }
        const std::string size = "size=" + std::to_string(megabytes) + "m";
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0) {
            refusal_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    const std::string& Refusal() const { return refusal_; }

  private:
    // Root of a user namespace of our own, mapped to our user, with a mount namespace.
    static bool EnterUserNamespace() {
        const std::string uid = std::to_string(getuid());
        const std::string gid = std::to_string(getgid());
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        return true;
    }

    fs::path folder_;
    std::string refusal_;
    bool mounted_ = false;
};

struct ShowRun {
    int status = -1;
    std::string log;
};

ShowRun RunShow(const fs::path& folder, const std::vector<std::string>& args,
                const std::vector<std::string>& environment = {}, int seconds = 300) {
    ChildProcess show((folder / "partyplace").string(), args, environment, folder);
    ShowRun run;
    run.status = show.Wait(std::chrono::seconds(seconds));
    run.log = show.Output();
    return run;
}

// An ffmpeg in folder/bin that runs the real one, except where `script` (shell, with REAL the
// real program) takes the call first. The PATH that finds it.
std::string FakeFfmpeg(const fs::path& folder, const std::string& script) {
    const std::string real = CommandOutput("command -v ffmpeg");
    fs::create_directories(folder / "bin");
    std::ofstream(folder / "bin/ffmpeg") << "#!/bin/bash\nREAL=" << real << '\n'
                                         << script << "\nexec \"$REAL\" \"$@\"\n";
    fs::permissions(folder / "bin/ffmpeg", fs::perms::owner_all);
    return "PATH=" + (folder / "bin").string() + ":/usr/bin:/bin";
}

// The files a failed capture says it kept: "capture: kept NAME: PATH, N frames from frame F".
struct KeptFile {
    std::string path;
    int frames;
    long long firstFrame;
};
std::vector<KeptFile> KeptFiles(const std::string& log) {
    static const std::regex kept(R"(capture: kept [^:]+: (.+), (\d+) frames from frame (\d+) )");
    std::vector<KeptFile> files;
    for (std::sregex_iterator match(log.begin(), log.end(), kept), end; match != end; ++match) {
        files.push_back({(*match)[1], std::stoi((*match)[2]), std::stoll((*match)[3])});
    }
    return files;
}

// Checks that the files a failed capture kept play with the frames it names, without sound,
// hold `frames` frames together (any number when -1), the first of them from firstFrame (-1: a
// full disk may have left the first part without a playable frame), and are all that is left in
// the output's folder: no output, no lock, no work folder, no log.
void ExpectKeptFramesPlayable(const std::string& log, const fs::path& out, long long firstFrame,
                              int frames) {
    const std::vector<KeptFile> kept = KeptFiles(log);
    ASSERT_FALSE(kept.empty()) << log;
    std::vector<std::string> names;
    long long next = firstFrame;
    int total = 0;
    for (const KeptFile& file : kept) {
        EXPECT_EQ(PlayableFrames(file.path), file.frames) << file.path;
        EXPECT_FALSE(HasSound(file.path)) << file.path;
        EXPECT_EQ(fs::path(file.path).parent_path(), out) << file.path;
        if (file.firstFrame == next) next += file.frames;  // a later part may follow a gap
        total += file.frames;
        names.push_back(fs::path(file.path).filename().string());
    }
    if (firstFrame >= 0) EXPECT_GT(next, firstFrame) << "the first frame is not kept:\n" << log;
    if (frames >= 0) EXPECT_EQ(total, frames) << log;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FilesIn(out), names) << log;
    EXPECT_NE(log.find("was not written"), std::string::npos) << log;
    EXPECT_EQ(log.find(".log"), std::string::npos) << "a log file is named:\n" << log;
}

// The processes whose command line holds text, with that line; ended ones (zombies) left out.
std::vector<std::pair<int, std::string>> ProcessesNaming(const std::string& text) {
    std::vector<std::pair<int, std::string>> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream cmdline(entry.path() / "cmdline");
        std::string line((std::istreambuf_iterator<char>(cmdline)), {});
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(text) == std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        const std::string fields((std::istreambuf_iterator<char>(stat)), {});
        const std::size_t state = fields.rfind(')');
        if (state != std::string::npos && fields.compare(state + 2, 1, "Z") == 0) continue;
        found.emplace_back(std::stoi(name), line);
    }
    return found;
}

bool WaitUntil(const std::function<bool()>& done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The one process whose command line holds all of the texts; 0 when there is none yet.
int ProcessNamingAll(const std::vector<std::string>& texts) {
    for (const auto& [pid, line] : ProcessesNaming(texts[0])) {
        bool all = true;
        for (const std::string& text : texts) all = all && line.find(text) != std::string::npos;
        if (all) return pid;
    }
    return 0;
}

std::string Joined(const std::vector<std::pair<int, std::string>>& processes) {
    std::string text;
    for (const auto& [pid, line] : processes) text += std::to_string(pid) + ": " + line + "\n";
    return text;
}

}  // namespace

TEST(CaptureFailureTest, MusicThatCannotBeUsedIsNamedOnceAndTheVideoHasNoSound) {
    // Each used to reach the music pass (which failed, or for the FIFO waited forever) or to
    // fail it; now the music is looked at before the render.
    const bool root = geteuid() == 0;
    struct Case {
        const char* name;
        std::function<void(const fs::path& music)> spoil;
        const char* reason;
    } cases[] = {
        {"random bytes",
         [](const fs::path& music) {
             std::mt19937 random(7);
             std::ofstream file(music, std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 100000; ++i) file.put(static_cast<char>(random()));
         },
         "ffmpeg cannot decode it"},
        {"unreadable", [](const fs::path& music) { fs::permissions(music, fs::perms::none); },
         "Permission denied"},
        {"a FIFO",
         [](const fs::path& music) {
             fs::remove(music);
             ASSERT_EQ(mkfifo(music.c_str(), 0644), 0);
         },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = ToneShow(5);
        c.spoil(folder / "data/msx/msx.mp3");
        const std::string video = (folder / "out/show.mp4").string();
        std::vector<std::string> args = {"--capture", video,    "--to",    "1000",   "--fps",
                                         "30",        "--size", "160x120", "--jobs", "2"};
        std::string program = (folder / "partyplace").string();
        if (root) {
            // Root reads any file; without these capabilities it is held to the file's mode.
            args.insert(args.begin(), {"--bounding-set=-dac_override,-dac_read_search",
                                       "--inh-caps=-dac_override,-dac_read_search", program});
            program = "/usr/bin/setpriv";
        }
        ChildProcess show(program, args, {}, folder);
        // A deadline, not a time: a FIFO opened for reading waits for a writer forever.
        ASSERT_EQ(show.Wait(std::chrono::seconds(120)), 0) << show.Output();
        const std::string log = show.Output();
        const std::string warning = "warning: music: data/msx/msx.mp3: ";
        const std::size_t at = log.find(warning);
        ASSERT_NE(at, std::string::npos) << log;
        const std::string line = log.substr(at, log.find('\n', at) - at);
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_NE(line.find("the video has no sound"), std::string::npos) << line;
        EXPECT_EQ(log.find(warning, at + 1), std::string::npos) << "named twice:\n" << log;
        EXPECT_EQ(PlayableFrames(video), 30);
        EXPECT_FALSE(HasSound(video));
        EXPECT_EQ(FilesIn(folder / "out"), std::vector<std::string>{"show.mp4"});
        fs::remove_all(folder);
    }
}

TEST(CaptureFailureTest, OutputPathWithALineBreakIsCapturedWithSound) {
    // The list that joins the parts names them relative to itself: a line break in the output's
    // folder cannot break it.
    const fs::path folder = ToneShow(5);
    const fs::path out = folder / "line\nbreak";
    std::string log;
    ASSERT_EQ(RunCapture(folder,
                         {"--capture", (out / "show.mp4").string(), "--to", "2000", "--fps", "30",
                          "--size", "160x120", "--jobs", "2"},
                         &log),
              0)
        << log;
    EXPECT_EQ(PlayableFrames((out / "show.mp4").string()), 60);
    EXPECT_TRUE(HasSound((out / "show.mp4").string()));
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{"show.mp4"});
    fs::remove_all(folder);
}

TEST(CaptureFailureTest, FailedMusicPassKeepsTheFramesWithoutSoundAndQuotesFfmpeg) {
    // The music pass fails on its writes: into /dev/full (every write fails as on a full disk;
    // the soundless join may then still succeed), or on a disk of 6 MB that holds the parts but
    // not the parts and the file with sound.
    struct Case {
        const char* name;
        int jobs;
        int diskMegabytes;  // 0: the music pass writes into /dev/full
    } cases[] = {
        {"one process, write fails", 1, 0},
        {"two parts, write fails", 2, 0},
        {"one process, small disk", 1, 6},
        {"two parts, small disk", 2, 6},
    };
    std::string refusal;  // why a small disk could not be mounted
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool smallDisk = c.diskMegabytes > 0;
        const fs::path folder = smallDisk ? ForgedShow("music_pass") : ToneShow(5);
        const fs::path out = folder / "out";
        std::optional<SmallDisk> disk;
        std::vector<std::string> environment;
        std::vector<std::string> range;
        long long firstFrame = 0;
        int frames = 0;
        if (smallDisk) {
            disk.emplace(out, c.diskMegabytes);
            if (!disk->Refusal().empty()) {
                refusal = disk->Refusal();
                continue;
            }
            range = {"--from", "100000", "--to", "110000", "--size", "320x240"};
            firstFrame = 6000;
            frames = 600;
        } else {
            environment = {
                FakeFfmpeg(folder,
                           "case \" $* \" in *\" -c:a \"*) exec \"$REAL\" \"${@:1:$#-1}\" -f mp4 "
                           "/dev/full;; esac")};
            range = {"--to", "2000", "--fps", "30", "--size", "160x120"};
            frames = 60;
        }
        std::vector<std::string> args = {"--capture", (out / "show.mp4").string(), "--jobs",
                                         std::to_string(c.jobs)};
        args.insert(args.end(), range.begin(), range.end());
        const ShowRun run = RunShow(folder, args, environment);
        EXPECT_EQ(run.status, 1) << run.log;
        EXPECT_NE(run.log.find("ffmpeg failed to add the music"), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("the disk is full"), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("No space left on device"), std::string::npos)
            << "ffmpeg's own words are not quoted:\n"
            << run.log;
        ExpectKeptFramesPlayable(run.log, out, firstFrame, frames);
        if (!smallDisk) {
            // The join without sound needs no write that fails: one video, all frames.
            EXPECT_EQ(FilesIn(out), std::vector<std::string>{"show.mp4.video.mp4"});
        }
        disk.reset();
        fs::remove_all(folder);
    }
    if (!refusal.empty()) GTEST_SKIP() << "the small-disk cases did not run: " << refusal;
}

TEST(CaptureFailureTest, FailedFirstPassNamesTheCauseAndKeepsWhatPlays) {
    enum class Fault { SmallDisk, EncoderTerminated, PartEncoderRefuses };
    struct Case {
        const char* name;
        int jobs;
        Fault fault;
        const char* cause;  // in the message
    } cases[] = {
        {"one process, disk full", 1, Fault::SmallDisk, "No space left on device"},
        {"two parts, disk full", 2, Fault::SmallDisk, "No space left on device"},
        {"encoder ended by SIGTERM", 1, Fault::EncoderTerminated, "status 255"},
        {"the encoder of part 2 of 3 fails", 3, Fault::PartEncoderRefuses, "disk full"},
    };
    std::string refusal;  // why a small disk could not be mounted
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool forged = c.fault == Fault::SmallDisk;
        const fs::path folder = forged ? ForgedShow("first_pass") : ToneShow(308);
        const fs::path out = folder / "out";
        std::optional<SmallDisk> disk;
        std::vector<std::string> environment;
        std::vector<std::string> args = {"--capture", (out / "show.mp4").string(), "--jobs",
                                         std::to_string(c.jobs)};
        long long firstFrame = 0;
        if (c.fault == Fault::SmallDisk) {
            disk.emplace(out, 1);
            if (!disk->Refusal().empty()) {
                refusal = disk->Refusal();
                continue;
            }
            args.insert(args.end(), {"--from", "100000", "--to", "110000", "--size", "320x240"});
            firstFrame = -1;  // what the full disk let through, maybe nothing of part 1
        } else if (c.fault == Fault::EncoderTerminated) {
            args.insert(args.end(), {"--fps", "30", "--size", "160x120"});
        } else {
            // Its refusal comes late enough for part 1 to have written frames to keep.
            environment = {FakeFfmpeg(
                folder,
                "case \"$*\" in *part2.mp4*) sleep 3; echo 'disk full' >&2; exit 1;; esac")};
            args.insert(args.end(), {"--to", "3000", "--fps", "30", "--size", "160x120"});
        }
        ChildProcess show((folder / "partyplace").string(), args, environment, folder);
        if (c.fault == Fault::EncoderTerminated) {
            // The encoder, killed by its process id once it has had a few seconds of frames.
            const std::regex progress(R"(capture: frame (\d{3,}) of)");
            ASSERT_TRUE(WaitUntil(
                [&] {
                    const std::string log = show.Output();
                    return std::regex_search(log, progress);
                },
                120))
                << show.Output();
            const int encoder = ProcessNamingAll({"libx264", (out / "show.mp4.capture-").string()});
            ASSERT_GT(encoder, 0) << Joined(ProcessesNaming("ffmpeg"));
            kill(encoder, SIGTERM);
        }
        EXPECT_EQ(show.Wait(std::chrono::seconds(300)), 1) << show.Output();
        const std::string log = show.Output();
        EXPECT_NE(log.find(c.cause), std::string::npos) << log;
        if (c.jobs > 1) {
            // The failed part is named with its frames, and followed by its own last words.
            const std::regex failedPart("part \\d of " + std::to_string(c.jobs) +
                                        " of the capture \\(frames \\d+ to \\d+\\) failed "
                                        "\\([^)]+\\); its last words:\n    \\S");
            EXPECT_TRUE(std::regex_search(log, failedPart)) << log;
        }
        ExpectKeptFramesPlayable(log, out, firstFrame, -1);
        disk.reset();
        fs::remove_all(folder);
    }
    if (!refusal.empty()) GTEST_SKIP() << "the disk-full cases did not run: " << refusal;
}

TEST(CaptureFailureTest, ASecondCaptureOfTheSameFileIsRefusedNamingTheFirst) {
    const fs::path folder = ToneShow(70);
    const fs::path video = folder / "out/same.mp4";
    ChildProcess first((folder / "partyplace").string(),
                       {"--capture", video.string(), "--to", "60000", "--fps", "30", "--size",
                        "160x120", "--jobs", "2"},
                       {}, folder);
    // Half a second apart, as users started them, or as soon as the first holds the file.
    WaitUntil([&] { return fs::exists(video.string() + ".lock"); }, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::string log;
    EXPECT_EQ(RunCapture(folder,
                         {"--capture", video.string(), "--from", "5000", "--to", "15000", "--fps",
                          "30", "--size", "160x120", "--jobs", "2"},
                         &log),
              1)
        << log;
    EXPECT_NE(log.find("process " + std::to_string(first.Pid())), std::string::npos) << log;
    EXPECT_TRUE(first.Running()) << "the second was refused only after the first had ended";
    ASSERT_EQ(first.Wait(std::chrono::seconds(300)), 0) << first.Output();
    // The first capture's frames and sound alone, and its progress its own.
    EXPECT_EQ(PlayableFrames(video.string()), 1800);
    const std::string sound = CommandOutput(
        "ffprobe -v error -select_streams a:0 -show_entries stream=duration -of csv=p=0 '" +
        video.string() + "'");
    ASSERT_FALSE(sound.empty());
    EXPECT_NEAR(std::stod(sound), 60.0, 2 / 30.0);
    const std::string progress = first.Output();
    const std::regex frameOf(R"(capture: frame (\d+) of (\d+))");
    for (std::sregex_iterator line(progress.begin(), progress.end(), frameOf), end; line != end;
         ++line) {
        EXPECT_EQ((*line)[2], "1800");
        EXPECT_LE(std::stoi((*line)[1]), 1800) << (*line)[0];
    }
    EXPECT_EQ(FilesIn(video.parent_path()), std::vector<std::string>{"same.mp4"});
    fs::remove_all(folder);
}

TEST(CaptureFailureTest, PartsEndWithTheCaptureAndTheNextCaptureRemovesTheirFiles) {
    const fs::path folder = ToneShow(308);
    const fs::path out = folder / "out";
    const std::string video = (out / "killed.mp4").string();
    // The whole show at 640x480 and 120 frames a second: the parts have a minute or more of
    // frames to go when their capture is killed.
    ChildProcess show((folder / "partyplace").string(),
                      {"--capture", video, "--fps", "120", "--size", "640x480", "--jobs", "2"}, {},
                      folder);
    ASSERT_TRUE(
        WaitUntil([&] { return show.Output().find("capture: frame") != std::string::npos; }, 120))
        << show.Output();
    // The parts and their encoders: their files are named after the output.
    const std::string workFiles = video + ".";
    ASSERT_GE(ProcessesNaming(workFiles).size(), 2u) << "no part runs found";
    kill(show.Pid(), SIGKILL);
    show.Wait(std::chrono::seconds(30));
    EXPECT_TRUE(WaitUntil([&] { return ProcessesNaming(workFiles).empty(); }, 20))
        << "still running after the capture was killed:\n"
        << Joined(ProcessesNaming(workFiles));
    // Left behind, marked: one work folder named after the output (and the lock file, which
    // nobody holds).
    std::vector<std::string> left = FilesIn(out);
    const auto folders = std::count_if(left.begin(), left.end(), [](const std::string& name) {
        return std::regex_match(name, std::regex(R"(killed\.mp4\.capture-[a-z0-9]{6})"));
    });
    EXPECT_EQ(folders, 1) << ::testing::PrintToString(left);

    std::string log;
    ASSERT_EQ(RunCapture(folder,
                         {"--capture", video, "--to", "1000", "--fps", "30", "--size", "160x120",
                          "--jobs", "2"},
                         &log),
              0)
        << log;
    EXPECT_NE(log.find("left by a capture of this file that did not end"), std::string::npos)
        << log;
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{"killed.mp4"});
    fs::remove_all(folder);
}

TEST(CaptureFailureTest, PartsStartTogetherWithoutWaitingForEachOthersLoading) {
    // Part 1 is stopped as soon as it appears, long before the forged content is loaded: part 2
    // must run all the same.
    const fs::path folder = ForgedShow("parts_together");
    const std::string video = (folder / "out/together.mp4").string();
    ChildProcess show((folder / "partyplace").string(),
                      {"--capture", video, "--from", "54500", "--to", "56000", "--fps", "30",
                       "--size", "160x120", "--jobs", "2"},
                      {}, folder);
    const std::string work = video + ".";  // the parts' files are named after the output
    int first = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return (first = ProcessNamingAll({work, "part1.mp4", "--part-frames "})) > 0;
        },
        60))
        << show.Output();
    kill(first, SIGSTOP);
    const bool secondRuns = WaitUntil(
        [&] {
            return ProcessNamingAll({work, "part2.mp4", "--part-frames "}) > 0;
        },
        30);
    kill(first, SIGCONT);
    EXPECT_TRUE(secondRuns) << "part 2 waited for part 1";
    EXPECT_EQ(show.Wait(std::chrono::seconds(300)), 0) << show.Output();
    EXPECT_EQ(PlayableFrames(video), 45);
    fs::remove_all(folder);
}

TEST(CaptureOptionsEndToEndTest, BadValuesAndARemovedWorkingFolderEndInOneLine) {
    // Each used to end in an abort (status 134) or to go another way; started in a folder that
    // was removed, a relative output cannot be resolved, while everything else works.
    const fs::path folder = ForgedShow("options");
    const std::string stills = (folder / "stills").string();
    const std::string video = (folder / "video.mp4").string();
    struct Case {
        std::vector<std::string> args;
        bool removedFolder;
        int status;
        const char* said;  // one line of it, for a failure the whole output
    } cases[] = {
        {{"--capture", ""}, false, 2, "--capture: '' is not a file name"},
        {{"--shot", "1000", "--out", ""}, false, 2, "--out: '' is not a folder"},
        // At 1 fps the frames show 5000 and 6000 ms: none lies from 5001 up to 5999.
        {{"--capture", video, "--from", "5001", "--to", "5999", "--fps", "1"},
         false,
         2,
         "--from 5001 --to 5999 holds no frame at --fps 1"},
        {{"--capture", video, "--fps", "300"},
         false,
         2,
         "--fps: '300' is 300 frames a second, not in the range 1 to 240; give N, N/D or a "
         "decimal"},
        {{"--shot", "1000", "--fps", "59.94fps"},
         false,
         2,
         "--fps: '59.94fps' is not a frame rate"},
        {{"--capture", video, "--from", "5000", "--to", "5000"},
         false,
         2,
         "--to must lie after --from"},
        {{"--capture", "video.mp4"}, true, 1, "--capture video.mp4: the working folder"},
        {{"--shot", "1000"}, true, 1, "--out .: the working folder"},
        {{"--check"}, true, 0, ", 0 problems"},
        {{"--shot", "1000", "--size", "64x48", "--out", stills}, true, 0, "shot_1000.png"},
        {{"--capture", video, "--to", "500", "--size", "64x48"}, true, 0, "video.mp4"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string line = ::testing::PrintToString(c.args);
        SCOPED_TRACE(line);
        const fs::path start = folder / ("start" + std::to_string(index++));
        fs::create_directory(start);
        std::string command = "cd '" + start.string() + "' && ";
        if (c.removedFolder) command += "rmdir '" + start.string() + "' && ";
        // A deadline: a value that falls through to the real-time show waits in its dialog.
        command += "timeout -s KILL 120 '" + (folder / "partyplace").string() + "'";
        for (const std::string& arg : c.args) command += " '" + arg + "'";
        const std::string output = CommandOutput(command + " 2>&1 </dev/null; echo \"status $?\"");
        const std::size_t end = output.rfind("status ");
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(output.substr(end), "status " + std::to_string(c.status)) << output;
        const std::string said = output.substr(0, end);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        if (c.status != 0) {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "not one line:\n" << said;
        }
    }
    fs::remove_all(folder);
}
