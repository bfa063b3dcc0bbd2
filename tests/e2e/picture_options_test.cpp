// The picture options (--filter, --msaa) on the real program over the forged data: the default's
// stills unchanged by naming it, a mipmapped filter changing the textured picture and nothing
// around it, multisampling changing edges alone and bringing them closer to a supersampled still,
// and what this GL lacks refused with one line before anything is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/image_buffer.h"
#include "demo/show_timeline.h"
#include "process.h"
#include "support/picture_compare.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = PARTYPLACE_DATA_DIR;

bool HaveData() { return fs::exists(kData / "scenes" / SceneFileNames[kPartyPlace]); }

// The hall with the crowd, the floor and the big screen's text at a distance, the camera moving.
constexpr std::int64_t kHallMs = 30000;
constexpr int kWidth = 512;
constexpr int kHeight = 384;

// Mesa leaves an extension out when told so: a GL without anisotropic filtering.
const std::string kNoAnisotropy = "MESA_EXTENSION_OVERRIDE=-GL_EXT_texture_filter_anisotropic";

// The still at ms (kHallMs unless told) with these options.
DecodedPicture HallStill(const std::string& tag, const std::vector<std::string>& extra,
                         std::int64_t ms = kHallMs) {
    const fs::path folder = MakeTempFolder(tag);
    std::vector<std::string> args = {
        "--shot", std::to_string(ms),
        "--out",  folder.string(),
        "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight)};
    args.insert(args.end(), extra.begin(), extra.end());
    ChildProcess show(PARTYPLACE_BINARY, args, {}, folder);
    EXPECT_EQ(show.Wait(std::chrono::seconds(120)), 0) << show.Output();
    const fs::path path = folder / ("shot_" + std::to_string(ms) + ".png");
    std::optional<DecodedPicture> picture = DecodePicture(path.string().c_str());
    EXPECT_TRUE(picture) << path;
    return picture ? *picture : DecodedPicture{};
}

// Mean absolute difference of horizontally neighbouring channel values: how much fine detail
// (and, in motion, shimmer) the picture holds.
double Detail(const DecodedPicture& picture) {
    double sum = 0.0;
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = &picture.bytes[static_cast<std::size_t>(y) * picture.width * 3];
        for (int i = 3; i < picture.width * 3; ++i) sum += std::abs(row[i] - row[i - 3]);
    }
    return sum / (static_cast<double>(picture.height) * (picture.width - 1) * 3);
}

// Rows of the picture that are black from edge to edge: the letterbox bars.
std::vector<int> BlackRows(const DecodedPicture& picture) {
    std::vector<int> rows;
    for (int y = 0; y < picture.height; ++y) {
        const auto begin =
            picture.bytes.begin() + static_cast<std::ptrdiff_t>(y) * picture.width * 3;
        if (std::all_of(begin, begin + picture.width * 3, [](std::uint8_t b) { return b == 0; }))
            rows.push_back(y);
    }
    return rows;
}

// Whether the pixel at index (of its first channel) or a neighbour differ by 16 levels or more
// in a channel: the pixel lies on an edge of the picture.
bool OnEdge(const DecodedPicture& picture, std::size_t index) {
    const int pixel = static_cast<int>(index / 3);
    const int x = pixel % picture.width, y = pixel / picture.width;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= picture.width || ny >= picture.height) continue;
            for (int c = 0; c < 3; ++c) {
                const int a = picture.bytes[index + static_cast<std::size_t>(c)];
                const int b = picture.bytes[static_cast<std::size_t>(ny * picture.width + nx) * 3 +
                                            static_cast<std::size_t>(c)];
                if (std::abs(a - b) >= 16) return true;
            }
        }
    }
    return false;
}

}  // namespace

TEST(PictureOptionsTest, MultisampledStillChangesOnlyEdgesTowardsTheSupersampledStill) {
    if (!HaveData()) GTEST_SKIP() << "no forged data in " << kData;
    // The hall at the big screen's animations: trusses, chairs and the crowd's outlines.
    constexpr std::int64_t kEdgesMs = 100000;
    const DecodedPicture plain = HallStill("msaa_plain", {}, kEdgesMs);
    const DecodedPicture multisampled = HallStill("msaa_4", {"--msaa", "4"}, kEdgesMs);
    const DecodedPicture reference = HallStill("msaa_ss4", {"--supersample", "4"}, kEdgesMs);
    ASSERT_EQ(plain.bytes.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
    ASSERT_EQ(multisampled.bytes.size(), plain.bytes.size());
    ASSERT_EQ(reference.bytes.size(), plain.bytes.size());
    // Polygon edges between faces of like colour show no edge in the plain picture, so some
    // changed pixels lie off its visible edges; there they change by a few levels. Measured at
    // 100 s: 15842 pixels changed, 2075 off visible edges, 96 of them by more than 8 levels.
    int changed = 0;
    int offEdges = 0;
    int largeOffEdges = 0;
    for (std::size_t i = 0; i < plain.bytes.size(); i += 3) {
        int largest = 0;
        for (std::size_t c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(plain.bytes[i + c] - multisampled.bytes[i + c]));
        if (largest == 0) continue;
        ++changed;
        if (OnEdge(plain, i)) continue;
        ++offEdges;
        largeOffEdges += largest > 8;
    }
    EXPECT_GT(changed, 1000);
    EXPECT_LT(offEdges, changed / 5) << "of " << changed << " changed pixels";
    EXPECT_LT(largeOffEdges, changed / 100) << "of " << changed << " changed pixels";
    const double plainError = MeanLargestChannelError(plain.bytes, reference.bytes);
    const double multisampledError = MeanLargestChannelError(multisampled.bytes, reference.bytes);
    EXPECT_LT(multisampledError, plainError * 0.85)
        << "against the 4x4 supersampled still: " << multisampledError << " with --msaa 4, "
        << plainError << " without";
}

TEST(PictureOptionsTest, MipmappedFiltersChangeOnlyTheTexturedPictureAndBilinearIsTheDefault) {
    if (!HaveData()) GTEST_SKIP() << "no forged data in " << kData;
    const DecodedPicture plain = HallStill("filter_default", {});
    ASSERT_EQ(plain.width, kWidth);
    EXPECT_EQ(HallStill("filter_bilinear", {"--filter", "bilinear"}).bytes, plain.bytes);
    const std::vector<int> bars = BlackRows(plain);
    ASSERT_FALSE(bars.empty()) << "no letterbox bars to compare";
    const double plainDetail = Detail(plain);
    for (const char* filter : {"trilinear", "anisotropic"}) {
        SCOPED_TRACE(filter);
        const DecodedPicture filtered =
            HallStill(std::string("filter_") + filter, {"--filter", filter});
        ASSERT_EQ(filtered.bytes.size(), plain.bytes.size());
        EXPECT_NE(filtered.bytes, plain.bytes);
        // The same picture: the bars untouched, the band's colours within a few levels on the
        // whole, and less fine detail, since distant texture is averaged instead of picked.
        EXPECT_EQ(BlackRows(filtered), bars);
        double difference = 0.0;
        for (std::size_t i = 0; i < plain.bytes.size(); ++i)
            difference += std::abs(filtered.bytes[i] - plain.bytes[i]);
        difference /= static_cast<double>(plain.bytes.size());
        EXPECT_LT(difference, 4.0);
        EXPECT_LT(Detail(filtered), plainDetail * 0.97)
            << "detail " << Detail(filtered) << " against " << plainDetail;
    }
}

TEST(PictureOptionsTest, WhatThisGLLacksIsRefusedWithOneLine) {
    if (!HaveData()) GTEST_SKIP() << "no forged data in " << kData;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        const char* line;
    };
    const std::string refusal =
        "partyplace: --filter anisotropic: this GL has no anisotropic filtering "
        "(GL_EXT_texture_filter_anisotropic)\n";
    const Case cases[] = {
        {"an unknown filter",
         {"--shot", "1000", "--filter", "cubic"},
         {},
         "--filter: cubic not in {bilinear,trilinear,anisotropic}\n"},
        {"stills",
         {"--shot", "1000", "--size", "64x48", "--filter", "anisotropic"},
         {kNoAnisotropy},
         refusal.c_str()},
        {"an unsupported sample count",
         {"--shot", "1000", "--msaa", "3"},
         {},
         "--msaa: 3 not in {2,4,8}\n"},
        {"multisampled stills",
         {"--shot", "1000", "--size", "64x48", "--msaa", "4"},
         {"MESA_EXTENSION_OVERRIDE=-GL_EXT_framebuffer_multisample"},
         "partyplace: --msaa 4: this GL offers no multisampling here\n"},
        {"the show in a window",
         {"--windowed", "--mode", "320x240", "--filter", "anisotropic"},
         {kNoAnisotropy, "SDL_AUDIODRIVER=dummy"},
         refusal.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = MakeTempFolder("filter_refused");
        std::vector<std::string> args = c.args;
        if (args[0] == "--shot") args.insert(args.end(), {"--out", folder.string()});
        ChildProcess show(PARTYPLACE_BINARY, args, c.environment, folder);
        EXPECT_EQ(show.Wait(std::chrono::seconds(60)), 2);
        const std::string output = show.Output();
        EXPECT_NE(output.find(c.line), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(folder / "shot_1000.png"));
    }
}
