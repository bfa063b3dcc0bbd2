// The forge's pictures, picture sequences and music, read back from the data folder the build
// forged: sizes and pixel formats the show relies on, gauges and titles that fit their
// backgrounds, sequences that loop, music that is long, loud inside the show's beat windows and
// hit on the show's flashes, with the encoded file's loudness and true peak, and a fresh run that
// writes the same bytes as the build's.
#include <IL/il.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "demo/content.h"
#include "demo/show_timeline.h"
#include "host/loading_screen.h"
#include "host/mode_dialog.h"
#include "support/scratch_folder.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    std::vector<std::uint8_t> pixels;  // top row first

    int At(int x, int y, int channel) const {
        return pixels[(std::size_t(y) * width + x) * bytesPerPixel + channel];
    }
    double Luma(int x, int y) const {
        return 0.3 * At(x, y, 0) + 0.59 * At(x, y, 1) + 0.11 * At(x, y, 2);
    }
};

Picture Decode(const std::string& path) {
    static const bool initialised = [] {
        ilInit();
        ilEnable(IL_ORIGIN_SET);
        ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
        return true;
    }();
    (void)initialised;
    Picture picture;
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    if (ilLoadImage(path.c_str()) == IL_TRUE) {
        picture.width = ilGetInteger(IL_IMAGE_WIDTH);
        picture.height = ilGetInteger(IL_IMAGE_HEIGHT);
        picture.bytesPerPixel = ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL);
        const ILubyte* data = ilGetData();
        picture.pixels.assign(
            data, data + std::size_t(picture.width) * picture.height * picture.bytesPerPixel);
    }
    ilDeleteImages(1, &name);
    return picture;
}

std::vector<char> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the forge for the media parts into folder; true when it succeeded.
bool ForgeMedia(const std::string& folder) {
    const std::string command = std::string(PARTYPLACE_FORGE) + " --out " + folder +
                                " --only pictures,sequences,music > /dev/null";
    return std::system(command.c_str()) == 0;
}

// The tests read the data folder the build forged; a build without it (PARTYPLACE_FORGE_DATA
// off) gets one forge run here, shared by the tests of this file.
class ForgeMediaTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::filesystem::path built = PARTYPLACE_DATA_DIR;
        if (std::filesystem::exists(built / ".forged")) {
            data_ = new std::string(built.string());
            forged_ = true;
            return;
        }
        folder_ = new ScratchFolder();
        data_ = new std::string(folder_->Path("data"));
        forged_ = ForgeMedia(*data_);
    }
    static void TearDownTestSuite() {
        delete folder_;
        delete data_;
        folder_ = nullptr;
        data_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(forged_) << "the forge run failed"; }

    static std::string DataPath(const std::string& name) { return *data_ + "/" + name; }
    // A path as the show names it ("data/..." or "./data/...") in the forged folder.
    static std::string ShowPath(std::string path) {
        for (const std::string lead : {"./", "data/"}) {
            if (path.rfind(lead, 0) == 0) path.erase(0, lead.size());
        }
        return DataPath(path);
    }

    static ScratchFolder* folder_;
    static std::string* data_;
    static bool forged_;
};

ScratchFolder* ForgeMediaTest::folder_ = nullptr;
std::string* ForgeMediaTest::data_ = nullptr;
bool ForgeMediaTest::forged_ = false;

TEST_F(ForgeMediaTest, EveryPictureDecodesAtItsSizeAsRgb) {
    struct Case {
        std::string file;
        int width, height;
    };
    // The pictures the show decodes for itself at a size it lays out; the others are textures.
    std::vector<Case> cases = {
        {kDialogPicturePath, kDialogPictureWidth, kDialogPictureHeight},
        {kLoadingBackgroundPath, kLoadingBackgroundWidth, kLoadingBackgroundHeight},
        {"2d/progress40.jpg", 1024, 1024},
        {"2d/intro_screen.jpg", 512, 512},
        {"2d/big_screen_shit.jpg", 512, 4096},
        {"2d/scroll.jpg", 1024, 4096},
        {"2d/title.png", 512, 256},
        {"2d/title_maska.jpg", 512, 256},
    };
    for (int i = 0; i < kProgressPictureCount; ++i) {
        cases.push_back({ProgressPicturePath(i), kProgressPictureSize, kProgressPictureSize});
    }
    for (const char* credit : {"nelthar", "brumwick", "quorrel", "tessmor"}) {
        cases.push_back({std::string("2d/") + credit + ".jpg", 1024, 64});
        cases.push_back({std::string("2d/") + credit + "_maska.jpg", 1024, 64});
    }
    for (const Case& c : cases) {
        const Picture picture = Decode(ShowPath(c.file));
        EXPECT_EQ(picture.width, c.width) << c.file;
        EXPECT_EQ(picture.height, c.height) << c.file;
        EXPECT_EQ(picture.bytesPerPixel, 3) << c.file;
    }
}

TEST_F(ForgeMediaTest, GaugesMatchTheBackgroundAroundTheirSquareAndShowTheirProgress) {
    const Picture background = Decode(ShowPath(kLoadingBackgroundPath));
    ASSERT_EQ(background.width, kLoadingBackgroundWidth);
    // Where the show puts the gauge on the background, in the background's own pixels.
    const PixelRect square = ProgressRect(ScreenScaleFactors{1.0f, 1.0f});
    const int last = kProgressPictureSize - 1;
    std::vector<Picture> gauges;
    for (int i = 0; i < kProgressPictureCount; ++i)
        gauges.push_back(Decode(ShowPath(ProgressPicturePath(i))));
    for (std::size_t g = 0; g < gauges.size(); ++g) {
        ASSERT_EQ(gauges[g].width, kProgressPictureSize);
        // The square's border rows and columns are background art: a gauge drawn anywhere else
        // would show a seam there.
        double difference = 0;
        int count = 0;
        for (int k = 0; k <= last; ++k) {
            for (const auto [x, y] :
                 {std::pair{k, 0}, std::pair{k, last}, std::pair{0, k}, std::pair{last, k}}) {
                for (int c = 0; c < 3; ++c)
                    difference += std::abs(gauges[g].At(x, y, c) -
                                           background.At(square.x + x, square.y + y, c));
                count += 3;
            }
        }
        EXPECT_LT(difference / count, 6.0) << "prct" << 2 * g;
    }
    // Each step adds arc: the gauges differ from one to the next.
    for (std::size_t g = 1; g < gauges.size(); ++g) {
        double difference = 0;
        for (std::size_t i = 0; i < gauges[g].pixels.size(); ++i)
            difference += std::abs(gauges[g].pixels[i] - gauges[g - 1].pixels[i]);
        EXPECT_GT(difference / gauges[g].pixels.size(), 0.5)
            << "prct" << 2 * g << " looks like its predecessor";
    }
}

TEST_F(ForgeMediaTest, TitleMasksCutOutWhereTheLetteringIsAdded) {
    for (const std::string name : {"title", "nelthar", "brumwick", "quorrel", "tessmor"}) {
        const Picture picture =
            Decode(DataPath("2d/" + name + (name == "title" ? ".png" : ".jpg")));
        const Picture mask = Decode(DataPath("2d/" + name + "_maska.jpg"));
        ASSERT_EQ(picture.width, mask.width) << name;
        ASSERT_EQ(picture.height, mask.height) << name;
        int lettering = 0, cutOut = 0, keptAround = 0, outside = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                if (picture.Luma(x, y) > 128) {
                    ++lettering;
                    cutOut += mask.Luma(x, y) < 64;
                } else if (picture.Luma(x, y) < 8) {
                    ++outside;
                    keptAround += mask.Luma(x, y) > 128;
                }
            }
        }
        EXPECT_GT(lettering, picture.width * picture.height / 50)
            << name << " has almost no lettering";
        EXPECT_GT(cutOut, lettering * 95 / 100) << name << ": lettering not cut out of the frame";
        EXPECT_GT(keptAround, outside / 2)
            << name << ": the mask darkens the frame around the lettering";
    }
}

TEST_F(ForgeMediaTest, ScrolledPicturesWrapWithoutCuttingText) {
    // The show scrolls past the bottom into the top; rows there must be plain background.
    for (const char* file : {"2d/scroll.jpg", "2d/big_screen_shit.jpg"}) {
        const Picture picture = Decode(DataPath(file));
        ASSERT_GT(picture.height, 100) << file;
        for (const int y : {0, 1, 2, 3, picture.height - 4, picture.height - 3, picture.height - 2,
                            picture.height - 1}) {
            double lo = 255, hi = 0;
            for (int x = 0; x < picture.width; ++x) {
                lo = std::min(lo, picture.Luma(x, y));
                hi = std::max(hi, picture.Luma(x, y));
            }
            EXPECT_LT(hi - lo, 24) << file << " row " << y << " is not plain";
        }
    }
}

TEST_F(ForgeMediaTest, SequencesHaveTheirFrameCountsAndLoopSeamlessly) {
    for (const SequenceSource& c : SequenceSources) {
        auto framePath = [&](int i) {
            char number[16];
            std::snprintf(number, sizeof number, "%0*d.%s", kSequenceDigits, i, kSequenceExtension);
            return ShowPath(c.prefix + std::string(number));
        };
        std::vector<Picture> frames;
        for (int i = 0; i < c.frameCount; ++i) {
            frames.push_back(Decode(framePath(i)));
            ASSERT_EQ(frames.back().width, 256) << framePath(i);
            ASSERT_EQ(frames.back().height, 256) << framePath(i);
            ASSERT_EQ(frames.back().bytesPerPixel, 3) << framePath(i);
        }
        EXPECT_FALSE(std::filesystem::exists(framePath(c.frameCount)))
            << c.prefix << " has an extra frame";

        auto difference = [&](const Picture& a, const Picture& b) {
            double sum = 0;
            for (std::size_t i = 0; i < a.pixels.size(); ++i)
                sum += std::abs(a.pixels[i] - b.pixels[i]);
            return sum / a.pixels.size();
        };
        double largestStep = 0;
        for (int i = 0; i + 1 < c.frameCount; ++i)
            largestStep = std::max(largestStep, difference(frames[i], frames[i + 1]));
        const double wrapStep = difference(frames[c.frameCount - 1], frames[0]);
        EXPECT_GT(largestStep, 1.0) << c.prefix << " does not move";
        EXPECT_LE(wrapStep, largestStep * 1.2)
            << c.prefix << " jumps from its last frame to its first";
    }
}

// The decoded music: 16-bit stereo samples at 44.1 kHz.
struct Music {
    std::vector<std::int16_t> samples;
    std::size_t Frames() const { return samples.size() / 2; }
    double RmsDb(double fromSec, double toSec) const {
        const std::size_t a = std::size_t(fromSec * 44100),
                          b = std::min(Frames(), std::size_t(toSec * 44100));
        double energy = 0;
        for (std::size_t i = 2 * a; i < 2 * b; ++i) energy += double(samples[i]) * samples[i];
        return 10 * std::log10(energy / (32768.0 * 32768.0) / double(2 * (b - a)) + 1e-12);
    }
};

Music DecodeMusic(const std::string& path) {
    Music music;
    const std::string command = "mpg123 -q -s '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return music;
    std::int16_t buffer[8192];
    std::size_t count;
    while ((count = std::fread(buffer, 2, 8192, pipe.get())) > 0)
        music.samples.insert(music.samples.end(), buffer, buffer + count);
    return music;
}

std::string StreamInfo(const std::string& path) {
    const std::string command =
        "ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels,bit_rate "
        "-of csv=p=0 '" +
        path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char line[256] = {};
    if (!pipe || !std::fgets(line, sizeof line, pipe.get())) return "";
    std::string info = line;
    while (!info.empty() && (info.back() == '\n' || info.back() == '\r')) info.pop_back();
    return info;
}

struct Span {
    double from, to;
};

// Music time of a show time: the music starts with the intro routine.
double MusicSec(double showMs) { return (showMs - kMusicStartMs) / 1000.0; }

TEST_F(ForgeMediaTest, MusicIsLongLoudInTheBeatWindowsAndHitsEveryFlash) {
    const std::string path = DataPath("msx/msx.mp3");
    EXPECT_EQ(StreamInfo(path), "44100,2,160000");
    const Music music = DecodeMusic(path);
    ASSERT_GE(music.Frames(), std::size_t(312 * 44100)) << "shorter than the show needs";

    int peak = 0;
    for (const std::int16_t s : music.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_LT(peak, 32767) << "clipped";
    for (int second = 0; second < 312; ++second) {
        ASSERT_GT(music.RmsDb(second, second + 1), -50.0) << "silent at music second " << second;
    }

    // The show's own beat windows, in music seconds; a gap of more than 2 s between two of them
    // is a break, and the song is calm before the first and after the last.
    std::vector<Span> windows;
    for (const BeatWindow& w : BeatWindows)
        windows.push_back({MusicSec(w.afterMs), MusicSec(w.beforeMs)});
    std::vector<Span> breaks;
    for (std::size_t i = 1; i < windows.size(); ++i) {
        if (windows[i].from - windows[i - 1].to > 2.0)
            breaks.push_back({windows[i - 1].to, windows[i].from});
    }
    ASSERT_FALSE(breaks.empty());
    const double quietestWindow = [&] {
        double level = 0;
        for (const Span w : windows) level = std::min(level, music.RmsDb(w.from, w.to));
        return level;
    }();
    for (const Span b : breaks) {
        EXPECT_GT(quietestWindow, music.RmsDb(b.from, b.to) + 3.0)
            << "break at " << b.from << " s is as loud as the groove";
    }
    const double end = double(music.Frames()) / 44100.0;
    EXPECT_GT(quietestWindow, music.RmsDb(0, windows.front().from) + 6.0)
        << "the intro is not calm";
    EXPECT_GT(quietestWindow, music.RmsDb(windows.back().to + 2.0, end - 2.0) + 6.0)
        << "the outro is not calm";

    // An accent on every flash centre of the show: a jump in level right at the flash, within
    // 30 ms.
    for (const std::int32_t flashMs : FlashCentreTimes) {
        const double t = MusicSec(flashMs);
        double rise = -100;
        for (double d = -0.03; d <= 0.03; d += 0.002)
            rise = std::max(
                rise, music.RmsDb(t + d, t + d + 0.03) - music.RmsDb(t + d - 0.06, t + d - 0.01));
        EXPECT_GT(rise, 6.0) << "no accent at show time " << flashMs << " ms";
    }
}

// What ffmpeg's EBU R128 meter reads for a whole file; NaN for what it did not print.
struct LoudnessReading {
    double integratedLufs = NAN;
    double truePeakDbtp = NAN;
};

LoudnessReading ReadLoudness(const std::string& path) {
    const std::string command = "ffmpeg -nostats -hide_banner -i '" + path +
                                "' -af ebur128=peak=true:framelog=verbose -f null - 2>&1";
    LoudnessReading reading;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return reading;
    bool summary = false;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        summary = summary || std::strstr(line, "Summary:");
        if (!summary) continue;
        double value;
        if (std::sscanf(line, " I: %lf LUFS", &value) == 1) reading.integratedLufs = value;
        if (std::sscanf(line, " Peak: %lf dBFS", &value) == 1) reading.truePeakDbtp = value;
    }
    if (pclose(pipe.release()) != 0) return LoudnessReading{};  // the meter failed: no reading
    return reading;
}

// The music the build forged, as a loudness meter sees the encoded file: as loud as it was
// mastered, and with a decibel of room above its true peak, so that no decoder or resampler
// clips it.
TEST(ForgedMusicTest, EncodedFileKeepsItsLoudnessAndTruePeakHeadroom) {
    const std::string path = std::string(PARTYPLACE_DATA_DIR) + "/msx/msx.mp3";
    ASSERT_TRUE(std::filesystem::exists(path)) << path << ": the build forges it";
    const LoudnessReading reading = ReadLoudness(path);
    ASSERT_FALSE(std::isnan(reading.integratedLufs)) << "ffmpeg did not measure " << path;
    ASSERT_FALSE(std::isnan(reading.truePeakDbtp)) << "ffmpeg did not measure " << path;
    EXPECT_LE(reading.truePeakDbtp, -1.0) << "true peak too close to full scale";
    EXPECT_NEAR(reading.integratedLufs, -15.0, 1.0) << "integrated loudness";
}

// A fresh run against the data the build forged (or the run of this file): every file it writes
// has the same bytes there.
TEST_F(ForgeMediaTest, TwoRunsWriteTheSameBytes) {
    const ScratchFolder again;
    const std::filesystem::path second = again.Path("data");
    ASSERT_TRUE(ForgeMedia(second.string()));
    const std::filesystem::path first = *data_;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(second)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), second);
        ASSERT_TRUE(std::filesystem::exists(first / relative)) << relative;
        EXPECT_TRUE(ReadFile(entry.path()) == ReadFile(first / relative))
            << relative << " differs between runs";
    }
    EXPECT_EQ(files, std::size_t(37 + 440 + 1));  // pictures, sequence frames, music
}

}  // namespace
