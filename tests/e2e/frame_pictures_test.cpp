// What --supersample and --motion-blur make of a frame, checked against plain stills of the real
// program over the forged data: a supersampled still is the still of N times the size reduced by
// the area filter, a blurred still is the mean of the plain stills at its sub-frame times, and a
// capture, in one process or in parts, draws its frames as the still does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/image_buffer.h"
#include "demo/show_timeline.h"
#include "e2e/capture_support.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

const fs::path kData = PARTYPLACE_DATA_DIR;

// Renders stills at times into a new folder; the program's words on a failure.
fs::path Stills(const std::string& tag, const std::vector<std::int64_t>& timesMs,
                const std::string& size, std::vector<std::string> extra) {
    const fs::path folder = MakeTempFolder(tag);
    std::string list;
    for (const std::int64_t t : timesMs) list += (list.empty() ? "" : ",") + std::to_string(t);
    std::vector<std::string> args = {"--shot", list, "--out", folder.string(), "--size", size};
    args.insert(args.end(), extra.begin(), extra.end());
    ChildProcess show(PARTYPLACE_BINARY, args, {}, folder);
    EXPECT_EQ(show.Wait(std::chrono::seconds(300)), 0) << show.Output();
    return folder;
}

DecodedPicture Still(const fs::path& folder, std::int64_t ms) {
    const fs::path path = folder / ("shot_" + std::to_string(ms) + ".png");
    std::optional<DecodedPicture> picture = DecodePicture(path.string().c_str());
    EXPECT_TRUE(picture) << path;
    return picture ? *picture : DecodedPicture{};
}

// The area filter as this test computes it: each pixel the mean of its factor x factor block,
// rounded to nearest.
Bytes BoxReduced(const DecodedPicture& large, int factor) {
    const int width = large.width / factor;
    const int height = large.height / factor;
    Bytes out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy) {
                    for (int dx = 0; dx < factor; ++dx) {
                        sum += large.bytes[((y * factor + dy) * large.width + x * factor + dx) * 3 +
                                           static_cast<std::size_t>(c)];
                    }
                }
                const int samples = factor * factor;
                out.push_back(static_cast<std::uint8_t>((2 * sum + samples) / (2 * samples)));
            }
        }
    }
    return out;
}

// The largest difference of a channel, and the channels that differ by more than tolerance.
struct Difference {
    int largest = 0;
    int beyond = 0;
};
Difference Compare(const Bytes& a, const Bytes& b, int tolerance) {
    Difference d;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const int delta = std::abs(a[i] - b[i]);
        d.largest = std::max(d.largest, delta);
        d.beyond += delta > tolerance;
    }
    return d;
}

bool HaveData() { return fs::exists(kData / "scenes" / SceneFileNames[kPartyPlace]); }

// The intro's hall with its own scene, the camera on its route: away from flashes, titles and
// beat windows, so nothing of the picture depends on the steps that led to it.
constexpr std::int64_t kMovingHallMs = 30000;
static_assert(kMovingHallMs > SceneStartTimes[1] && kMovingHallMs < BeatWindows[0].afterMs);
static_assert(kMovingHallMs > TitleCentreTimes[0] + kTitleHalfMs);
static_assert(kMovingHallMs > FlashCentreTimes[1] + kFlashHalfMs);

}  // namespace

// The still of the whole picture (band, bars, titles, the opening picture) at N times the size,
// reduced here by the same filter: the same bytes.
TEST(FramePicturesTest, SupersampledStillIsTheLargeStillReducedByItsAreaFilter) {
    if (!HaveData()) GTEST_SKIP() << "no forged data in " << kData;
    struct Case {
        int factor;
        int width, height;  // the output's
    } cases[] = {{2, 160, 100}, {3, 96, 60}};
    // The opening's fade, the moving hall, the show's title at its centre.
    const std::vector<std::int64_t> times = {1500, kMovingHallMs, TitleCentreTimes[0]};
    for (const Case& c : cases) {
        const std::string factor = std::to_string(c.factor);
        const fs::path small =
            Stills("ss" + factor, times, std::to_string(c.width) + "x" + std::to_string(c.height),
                   {"--supersample", factor});
        const fs::path large = Stills(
            "plain" + factor, times,
            std::to_string(c.width * c.factor) + "x" + std::to_string(c.height * c.factor), {});
        for (const std::int64_t t : times) {
            const DecodedPicture supersampled = Still(small, t);
            ASSERT_EQ(supersampled.width, c.width);
            ASSERT_EQ(supersampled.height, c.height);
            const Bytes expected = BoxReduced(Still(large, t), c.factor);
            const Difference d = Compare(supersampled.bytes, expected, 0);
            EXPECT_EQ(d.beyond, 0)
                << "factor " << c.factor << " at " << t << " ms: largest " << d.largest;
        }
    }
}

// At 25 frames a second, 4 sub-frames over a shutter of half a frame lie 15, 10, 5 and 0 ms
// before the frame: a run at 200 frames a second has plain stills at each.
TEST(FramePicturesTest, BlurredStillIsTheMeanOfThePlainStillsAtItsSubFrameTimes) {
    if (!HaveData()) GTEST_SKIP() << "no forged data in " << kData;
    const std::string size = "160x100";
    const fs::path blurred = Stills("blur", {kMovingHallMs}, size,
                                    {"--fps", "25", "--motion-blur", "4", "--shutter", "0.5"});
    const std::vector<std::int64_t> subFrameMs = {kMovingHallMs - 15, kMovingHallMs - 10,
                                                  kMovingHallMs - 5, kMovingHallMs};
    const fs::path plain = Stills("sharp", subFrameMs, size, {"--fps", "200"});
    std::vector<DecodedPicture> pictures;
    for (const std::int64_t t : subFrameMs) pictures.push_back(Still(plain, t));
    Bytes mean;
    for (std::size_t i = 0; i < pictures[0].bytes.size(); ++i) {
        int sum = 0;
        for (const DecodedPicture& p : pictures) sum += p.bytes[i];
        mean.push_back(static_cast<std::uint8_t>((sum + 2) / 4));
    }
    const DecodedPicture still = Still(blurred, kMovingHallMs);
    const Difference d = Compare(still.bytes, mean, 0);
    EXPECT_EQ(d.beyond, 0) << "largest " << d.largest;
    // The camera moves over the shutter, or this test would show nothing.
    EXPECT_GT(Compare(pictures.front().bytes, pictures.back().bytes, 8).beyond, 100);
}

// The frames of a capture, decoded to RGB rows, one after the other.
Bytes DecodedFrames(const fs::path& video) {
    const fs::path raw = video.string() + ".rgb";
    EXPECT_EQ(std::system(("ffmpeg -loglevel error -i '" + video.string() +
                           "' -f rawvideo -pix_fmt rgb24 '" + raw.string() + "'")
                              .c_str()),
              0);
    std::ifstream file(raw, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// A capture draws its frames as the still does, and its parts as the whole: with --supersample
// and --motion-blur together, a capture in two parts decodes to the very frames of one in a
// single process (FFV1, lossless RGB), and its first frame is the still of that time with the
// same options.
TEST(FramePicturesTest, SupersampledBlurredCaptureInPartsDrawsItsFramesAsTheStill) {
    if (!HaveData()) GTEST_SKIP() << "no forged data in " << kData;
    const std::vector<std::string> pictures = {"--supersample", "2", "--motion-blur", "2"};
    const std::string size = "160x100";
    const fs::path folder = ForgedShow("ss_capture");
    std::vector<Bytes> frames;
    for (const char* jobs : {"1", "2"}) {
        const fs::path video = folder / (std::string("jobs") + jobs + ".mkv");
        std::vector<std::string> args = {"--capture", video.string(),
                                         "--size",    size,
                                         "--from",    std::to_string(kMovingHallMs),
                                         "--to",      std::to_string(kMovingHallMs + 100),
                                         "--jobs",    jobs};
        args.insert(args.end(), pictures.begin(), pictures.end());
        std::string log;
        ASSERT_EQ(RunCapture(folder, args, &log), 0) << log;
        frames.push_back(DecodedFrames(video));
    }
    const std::size_t frameBytes = 160 * 100 * 3;
    ASSERT_EQ(frames[0].size(), 6 * frameBytes);  // 30000 to 30100 ms at 60 frames a second
    EXPECT_TRUE(frames[0] == frames[1]) << "the parts drew other frames than one process";

    const Bytes first(frames[0].begin(), frames[0].begin() + frameBytes);
    const DecodedPicture still =
        Still(Stills("ss_still", {kMovingHallMs}, size, pictures), kMovingHallMs);
    const DecodedPicture plain =
        Still(Stills("plain_still", {kMovingHallMs}, size, {}), kMovingHallMs);
    // 4:2:0 chroma blurs colour edges; the frame as a whole stays close to its still, and
    // closer than to the plain still of the same size.
    const Difference loose = Compare(first, still.bytes, 48);
    EXPECT_LT(loose.beyond, static_cast<int>(frameBytes / 100)) << "largest " << loose.largest;
    const Difference own = Compare(first, still.bytes, 4);
    const Difference other = Compare(first, plain.bytes, 4);
    EXPECT_LT(own.beyond, other.beyond);
}
