// The kinds of --capture output end to end: each video kind's first frame against a --shot still
// of the same show time (decoded as its tags say; FFV1 byte for byte), a PNG sequence whose files
// are the stills, the music placed alike in every container and alone, and the MP4 a video site
// asks for (fast start, no edit list, 48 kHz).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/capture_support.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Mean absolute difference per channel, over the whole frame and over the still's flat,
// saturated pixels (the 3x3 around them alike, channels more than 60 apart): there a wrong
// matrix shows undiluted by edges, which 4:2:0 blurs whatever the matrix.
struct ColourError {
    double whole = 0.0;
    double flat = 0.0;
    int flatPixels = 0;
};
ColourError MeanError(const std::vector<std::uint8_t>& still,
                      const std::vector<std::uint8_t>& frame) {
    ColourError error;
    double whole = 0.0, flat = 0.0;
    const auto at = [&](int x, int y) { return still.begin() + (y * kWidth + x) * 3; };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 3;
            double sum = 0.0;
            for (int c = 0; c < 3; ++c) sum += std::abs(int(still[i + c]) - int(frame[i + c]));
            whole += sum;
            if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) continue;
            const int lo = std::min({still[i], still[i + 1], still[i + 2]});
            const int hi = std::max({still[i], still[i + 1], still[i + 2]});
            bool alike = hi - lo > 60;
            for (int dy = -1; dy <= 1 && alike; ++dy)
                for (int dx = -1; dx <= 1 && alike; ++dx)
                    alike = std::equal(at(x, y), at(x, y) + 3, at(x + dx, y + dy));
            if (!alike) continue;
            flat += sum;
            ++error.flatPixels;
        }
    }
    error.whole = whole / (3.0 * kWidth * kHeight);
    error.flat = error.flatPixels ? flat / (3.0 * error.flatPixels) : 0.0;
    return error;
}

std::string Probe(const std::string& file, const std::string& entries) {
    return CommandOutput("ffprobe -v error -show_entries " + entries + " -of csv=p=0 '" + file +
                         "'");
}

std::vector<char> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The MP4's top-level boxes in file order, with each box's bytes.
struct Box {
    std::string type;
    std::size_t begin, size;
};
std::vector<Box> TopLevelBoxes(const std::vector<char>& file) {
    std::vector<Box> boxes;
    for (std::size_t at = 0; at + 8 <= file.size();) {
        const auto byte = [&](std::size_t i) { return std::uint64_t(std::uint8_t(file[i])); };
        std::uint64_t size = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        if (size == 1 && at + 16 <= file.size()) {
            size = 0;
            for (int i = 0; i < 8; ++i) size = size << 8 | byte(at + 8 + i);
        }
        if (size == 0) size = file.size() - at;
        if (size < 8) break;
        boxes.push_back({std::string(&file[at + 4], 4), at, static_cast<std::size_t>(size)});
        at += size;
    }
    return boxes;
}

}  // namespace

// One forged show and one still of it at 100000 ms (frame 6000 at 60 fps, a whole frame), which
// every colour case compares against.
class CaptureOutputsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new fs::path(ForgedShow("capture_outputs"));
        std::string log;
        ASSERT_EQ(RunCapture(*folder_,
                             {"--shot", "100000", "--size", "320x240", "--out",
                              (*folder_ / "stills").string()},
                             &log),
                  0)
            << log;
        stillPath_ = new fs::path(*folder_ / "stills/shot_100000.png");
        still_ = new std::vector<std::uint8_t>(
            Decoded(stillPath_->string(), "-f rawvideo -pix_fmt rgb24"));
    }
    static void TearDownTestSuite() {
        fs::remove_all(*folder_);
        delete folder_;
        delete stillPath_;
        delete still_;
    }

    // Captures show time 100000 to 100050 (three frames) into the folder's OUTPUT.
    static std::string Capture(const std::string& output) {
        const std::string path = (*folder_ / output).string();
        std::string log;
        EXPECT_EQ(RunCapture(*folder_,
                             {"--capture", path, "--from", "100000", "--to", "100050", "--size",
                              "320x240"},
                             &log),
                  0)
            << log;
        return path;
    }

    static fs::path* folder_;
    static fs::path* stillPath_;
    static std::vector<std::uint8_t>* still_;
};
fs::path* CaptureOutputsTest::folder_ = nullptr;
fs::path* CaptureOutputsTest::stillPath_ = nullptr;
std::vector<std::uint8_t>* CaptureOutputsTest::still_ = nullptr;

TEST_F(CaptureOutputsTest, EachVideoKindShowsTheStillsColours) {
    ASSERT_EQ(still_->size(), std::size_t(kWidth) * kHeight * 3);
    const std::string firstFrame = "-frames:v 1 -an -f rawvideo -pix_fmt rgb24";
    const std::string asTagged = "-vf scale=in_color_matrix=bt709:in_range=tv " + firstFrame;
    const std::string asBt601 = "-vf scale=in_color_matrix=bt601:in_range=tv " + firstFrame;
    struct Case {
        std::string output;
        std::string tags;  // range, matrix, transfer, primaries as ffprobe reads them
        double wholeMax, flatMax;
    } cases[] = {
        // 4:2:0 at CRF 18 on a small frame: edges lose colour whatever the matrix.
        {"show.mp4", "tv,bt709,bt709,bt709", 4.0, 3.0},
        {"show.mov", "tv,bt709,bt709,bt709", 1.5, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string video = Capture(c.output);
        EXPECT_EQ(Probe(video,
                        "stream=color_range,color_space,color_transfer,color_primaries "
                        "-select_streams v:0"),
                  c.tags);
        const std::vector<std::uint8_t> tagged = Decoded(video, asTagged);
        const std::vector<std::uint8_t> bt601 = Decoded(video, asBt601);
        ASSERT_EQ(tagged.size(), still_->size());
        ASSERT_EQ(bt601.size(), still_->size());
        const ColourError error = MeanError(*still_, tagged);
        const ColourError wrong = MeanError(*still_, bt601);
        std::printf(
            "%s: mean per-channel error as tagged %.3f (flat saturated %d pixels: %.3f), "
            "read as BT.601 %.3f (flat %.3f)\n",
            c.output.c_str(), error.whole, error.flatPixels, error.flat, wrong.whole, wrong.flat);
        ASSERT_GT(error.flatPixels, 100) << "the still has flat saturated areas to compare";
        EXPECT_LT(error.whole, c.wholeMax);
        EXPECT_LT(error.flat, c.flatMax);
        // The other matrix is visibly off: the check can tell the two apart.
        EXPECT_GT(wrong.flat, 3.0 * error.flat + 3.0);
    }
    // Lossless: the rendered RGB as it is, so no matrix at all.
    const std::string lossless = Capture("show.mkv");
    EXPECT_EQ(Probe(lossless, "stream=codec_name,pix_fmt -select_streams v:0"), "ffv1,bgr0");
    EXPECT_TRUE(Decoded(lossless, firstFrame) == *still_) << "FFV1 decodes to the still's bytes";
}

TEST_F(CaptureOutputsTest, PngSequenceHoldsTheStillsFilesAndTheMusicBeside) {
    const std::string pattern = Capture("frames/show_%06d.png");
    const fs::path frames = *folder_ / "frames";
    // Numbered by show frame: 100000 ms at 60 fps is frame 6000.
    EXPECT_EQ(FilesIn(frames), (std::vector<std::string>{"show.wav", "show_006000.png",
                                                         "show_006001.png", "show_006002.png"}));
    EXPECT_EQ(FileBytes(frames / "show_006000.png"), FileBytes(*stillPath_))
        << "the same writer, the same bytes";
    EXPECT_NE(FileBytes(frames / "show_006001.png"), FileBytes(*stillPath_))
        << "the next frame is the next picture";
    const std::string wav = (frames / "show.wav").string();
    EXPECT_EQ(Probe(wav, "stream=codec_name"), "pcm_s16le");
    EXPECT_NEAR(std::stod(Probe(wav, "format=duration")), 0.05, 1e-3);
}

TEST(CaptureMusicTest, EveryOutputPlacesTheMusicAsTheVideoDoes) {
    // The tone starts with routine 1 at 3000 ms: one second into a capture from 2000 ms.
    const fs::path folder = ToneShow(10);
    const auto capture = [&](const std::string& output, std::string* log) {
        const std::string path = (folder / output).string();
        EXPECT_EQ(RunCapture(folder,
                             {"--capture", path, "--from", "2000", "--to", "4000", "--fps", "30",
                              "--size", "160x120"},
                             log),
                  0)
            << *log;
        return path;
    };
    std::string log;
    const double reference = SoundStartMs(capture("show.mkv", &log));
    EXPECT_NEAR(reference, 1000.0, 1000.0 / 30);
    struct Case {
        std::string output, listened;  // the file written, the file whose sound is measured
        bool rendered;
    } cases[] = {
        {"show.mp4", "show.mp4", true},  // AAC's priming taken into account
        {"show.mov", "show.mov", true},    {"frames/f_%04d.png", "frames/f.wav", true},
        {"music.wav", "music.wav", false}, {"music.flac", "music.flac", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        capture(c.output, &log);
        const std::string listened = (folder / c.listened).string();
        EXPECT_NEAR(SoundStartMs(listened), reference, 0.5);
        EXPECT_NEAR(std::stod(Probe(listened, "format=duration")), 2.0, 0.03);
        // The music alone loads nothing, so the missing show is not even noticed.
        if (!c.rendered) EXPECT_EQ(log.find("warning"), std::string::npos) << log;
    }
    fs::remove_all(folder);
}

TEST(CaptureMusicTest, Mp4StartsFastWithoutEditListAnd48kHzSound) {
    const fs::path folder = ToneShow(10);
    const std::string video = (folder / "show.mp4").string();
    std::string log;
    ASSERT_EQ(RunCapture(folder,
                         {"--capture", video, "--from", "2000", "--to", "3000", "--fps", "30",
                          "--size", "160x120"},
                         &log),
              0)
        << log;
    EXPECT_EQ(Probe(video, "stream=codec_name,sample_rate -select_streams a:0"), "aac,48000");
    EXPECT_EQ(Probe(video, "stream=start_time -select_streams v:0"), "0.000000");
    const std::vector<char> file = FileBytes(video);
    std::vector<std::string> order;
    std::string moov;
    for (const Box& box : TopLevelBoxes(file)) {
        order.push_back(box.type);
        if (box.type == "moov") moov.assign(&file[box.begin], box.size);
    }
    const auto moovAt = std::find(order.begin(), order.end(), "moov");
    const auto mdatAt = std::find(order.begin(), order.end(), "mdat");
    ASSERT_NE(mdatAt, order.end()) << ::testing::PrintToString(order);
    EXPECT_LT(moovAt, mdatAt) << "the index before the data: " << ::testing::PrintToString(order);
    EXPECT_EQ(moov.find("edts"), std::string::npos) << "no edit list";
    fs::remove_all(folder);
}
