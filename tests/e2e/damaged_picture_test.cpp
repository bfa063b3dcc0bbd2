// Damaged JPEG files in place of a picture the show reads at start (the opening picture): --check
// and --shot end, name the file, and report it as a problem (--check's status 1) or play on with
// the fallback (--shot's status 0). The files are the picture fuzz target's seeds that once hung
// the decoder for good: segments running past the end of the file before, inside and after the
// scan data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "demo/content.h"
#include "process.h"
#include "support/tiny_show.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSeeds = fs::path(PARTYPLACE_SOURCE_DIR) / "fuzz/corpus/picture";

class DamagedPictureTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        folder_ = MakeTempFolder("damaged_picture");
        ASSERT_TRUE(tiny_show::WriteData(folder_ / "data"));
        fs::copy_file(PARTYPLACE_BINARY, folder_ / "partyplace");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(folder_);
    }

    // Runs the program without a display; a run that has not ended within the deadline is a
    // hang (killed, status -1).
    std::pair<int, std::string> Run(const std::vector<std::string>& args) {
        ChildProcess run(
            "/usr/bin/env",
            [&] {
                std::vector<std::string> all = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                                (folder_ / "partyplace").string()};
                all.insert(all.end(), args.begin(), args.end());
                return all;
            }(),
            {}, folder_);
        const int status = run.Wait(std::chrono::seconds(30));
        return {status, run.Output()};
    }

    fs::path folder_;
};

TEST_P(DamagedPictureTest, CheckAndStillsEndAndNameTheFile) {
    const std::string picture = OpeningPictureSource.path;  // "data/2d/..."
    fs::copy_file(kSeeds / GetParam(), folder_ / picture, fs::copy_options::overwrite_existing);

    const auto [checkStatus, checkLog] = Run({"--check"});
    EXPECT_EQ(checkStatus, 1) << "--check did not end, or did not fail:\n" << checkLog;
    EXPECT_NE(checkLog.find("picture: " + picture + ": JPEG file damaged"), std::string::npos)
        << checkLog;

    const auto [shotStatus, shotLog] =
        Run({"--shot", "1000", "--size", "64x48", "--out", (folder_ / "out").string()});
    EXPECT_EQ(shotStatus, 0) << "--shot did not end, or failed:\n" << shotLog;
    EXPECT_NE(shotLog.find(fs::path(picture).filename().string() + ": JPEG file damaged"),
              std::string::npos)
        << shotLog;
    EXPECT_TRUE(fs::exists(folder_ / "out/shot_1000.png")) << shotLog;
}

INSTANTIATE_TEST_SUITE_P(Seeds, DamagedPictureTest,
                         ::testing::Values("comment_past_the_end.jpg", "cut_in_app0.jpg",
                                           "comment_past_the_end_after_scan.jpg",
                                           "scan_cut_then_comment_past_the_end.jpg",
                                           "scan_cut_then_huffman_table_past_the_end.jpg",
                                           "app1_past_the_end_after_scan.jpg"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = fs::path(info.param).stem().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
