// The content check over a complete small data folder: clean, it finds nothing; with one fault
// planted, it names exactly that file and why, whatever kind of file it is.
#include "host/content_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "anim/camera_route.h"
#include "support/scratch_folder.h"
#include "support/tiny_show.h"
#include "support/working_folder.h"

namespace fs = std::filesystem;

namespace {

namespace sb = scene_bytes;

// Each test works on its own copy of the complete folder, so a test may damage data/ freely
// without touching the pristine original or another test.
class ContentCheckTest : public ::testing::Test {
  protected:
    // One pristine folder per test program, in a folder of its own.
    static void SetUpTestSuite() {
        pristine_ = new ScratchFolder;
        // The pristine folder is written once for the suite. Its name ends in data, but it stands
        // under the scratch root, apart from the relative data that the tests damage.
        ASSERT_TRUE(tiny_show::WriteData(pristine_->Root() / "data"));
    }
    static void TearDownTestSuite() {
        delete pristine_;
        pristine_ = nullptr;
    }
    // The relative "data" resolves in the current folder, so the folder member has to be
    // constructed first, which holds because a fixture's members exist before SetUp runs. Without
    // the recursive option, fs::copy would take only the files directly inside the source and
    // leave out 2d/, scenes/ and the other subfolders.
    void SetUp() override { fs::copy(Pristine(), "data", fs::copy_options::recursive); }
    // Dereferences pristine_, so it may be called only between SetUpTestSuite and
    // TearDownTestSuite.
    static fs::path Pristine() { return pristine_->Root() / "data"; }

    // Owned by the suite: allocated in SetUpTestSuite, deleted in TearDownTestSuite, null outside
    // that span.
    static ScratchFolder* pristine_;
    WorkingFolder folder;
};
ScratchFolder* ContentCheckTest::pristine_ = nullptr;

// Turns a report into one line per problem, for the failure messages of the assertions; an empty
// report gives an empty string.
std::string Describe(const ContentCheckReport& report) {
    std::string text;
    for (const ContentProblem& p : report.problems) {
        text += p.subsystem + ": " + p.file + ": " + p.reason + "\n";
    }
    return text;
}

// The size is read before the file is cut, and the division rounds down: 901 bytes would become
// 450.
void CutToHalf(const fs::path& path) { fs::resize_file(path, fs::file_size(path) / 2); }

// Replaces the file or folder at path with a symbolic link to target.
void LinkInstead(const fs::path& path, const fs::path& target) {
    // remove_all takes a file, a whole folder or a link, and removes a link itself without
    // following it. The path must be free, because create_symlink fails on an existing entry.
    fs::remove_all(path);
    // The target is stored as written and need not exist. A relative one resolves from the link's
    // own folder, so a link at 2d/prct16.jpg with target prct16.jpg points at itself and forms a
    // loop.
    fs::create_symlink(target, path);
}

// Lengthens the file by exactly count bytes and keeps the original content in front, so a
// well-formed file stays well formed up to its old end.
void Append(const fs::path& path, std::size_t count) {
    std::vector<std::uint8_t> bytes = tiny_show::ReadFile(path);
    bytes.resize(bytes.size() + count, 0xAB);
    tiny_show::WriteFile(path, bytes);
}

TEST_F(ContentCheckTest, CompleteFolderHasNoProblemAndEveryFileIsCounted) {
    const ContentCheckReport report = CheckContent();
    EXPECT_TRUE(report.problems.empty()) << Describe(report);
    // The count guards against a check that reports no problem merely because it skipped files.
    EXPECT_EQ(report.fileCount, tiny_show::kFileCount);
}

// Every case starts from a fresh copy, applies one damage and expects exactly one problem, so a
// fault that also sets off a second message fails the case.
TEST_F(ContentCheckTest, EachPlantedFaultIsNamedOnce) {
    struct Case {
        const char* name;
        // Receives the relative path "data", the working copy, never the pristine folder.
        std::function<void(const fs::path& data)> damage;
        const char* subsystem;
        // Compared in full, with forward slashes; a fault of a whole folder is named with a
        // trailing slash.
        const char* file;
        const char* reason;  // a part of the reason
    };
    const Case cases[] = {
        {"dialog picture of another size",
         [](const fs::path& d) { tiny_show::Picture(d / "2d/setup.jpg", 300, 200); }, "picture",
         "data/2d/setup.jpg", "picture is 300x200, expected 400x200"},
        {"grey sequence frame",
         [](const fs::path& d) {
             tiny_show::Picture(d / "image_anims/vexo/vexo_003.jpg", 8, 8, 1);
         },
         "sequence", "data/image_anims/vexo/vexo_003.jpg", "1 byte per pixel (grey), expected 3"},
        {"late picture of random bytes",
         [](const fs::path& d) {
             // The bytes are all 0x5A, so the file lacks the FF D8 that opens every JPEG.
             tiny_show::WriteFile(d / "2d/scroll.jpg", std::vector<std::uint8_t>(900, 0x5A));
         },
         "picture", "data/2d/scroll.jpg", "JPEG"},
        {"mask cut in half", [](const fs::path& d) { CutToHalf(d / "2d/tessmor_maska.jpg"); },
         "picture", "data/2d/tessmor_maska.jpg", "Premature end of JPEG file"},
        {"a folder where a picture belongs",
         [](const fs::path& d) {
             // The picture has to go first, since create_directory cannot make a folder where a
             // file of that name stands.
             fs::remove(d / "2d/prct14.jpg");
             fs::create_directory(d / "2d/prct14.jpg");
         },
         "picture", "data/2d/prct14.jpg", "not a regular file (a folder)"},
        {"a loop of symbolic links where a picture belongs",
         [](const fs::path& d) { LinkInstead(d / "2d/prct16.jpg", "prct16.jpg"); }, "picture",
         "data/2d/prct16.jpg", "a loop of symbolic links"},
        {"a sequence folder that is a loop of symbolic links",
         [](const fs::path& d) { LinkInstead(d / "image_anims/plimb", "plimb"); }, "sequence",
         "data/image_anims/plimb/", "folder is a loop of symbolic links (121 frames)"},
        {"whole sequence folder missing",
         [](const fs::path& d) { fs::remove_all(d / "image_anims/plimb"); }, "sequence",
         "data/image_anims/plimb/", "folder is missing (121 frames)"},
        {"bytes after a scene's last material",
         [](const fs::path& d) { Append(d / "scenes/02_krzesla.sgo", 3); }, "scene",
         "data/scenes/02_krzesla.sgo", "3 bytes after the last material record"},
        {"scene material index beyond its materials",
         [](const fs::path& d) {
             // With one material the only valid index is 0, so 7 lies beyond it. The second mesh
             // uses material 0; without it that material would be drawn by no mesh, which is a
             // fault of its own and would blur the case.
             sb::SceneFile({sb::MeshNode(sb::Square(7)), sb::MeshNode(sb::Square(0))},
                           {sb::Material("shared.jpg")})
                 .WriteTo((d / "scenes/07_kibel.sgo").string());
         },
         "scene", "data/scenes/07_kibel.sgo", "name a material beyond the 1 materials"},
        {"65535 materials naming one picture, one of them drawn",
         [](const fs::path& d) {
             // 65535 is the largest number 16 bits hold. The single mesh uses material 0, which
             // leaves 65535 - 1 = 65534 undrawn, and they must come out as one problem rather than
             // one for each material.
             const std::vector<Bytes> materials(65535, sb::Material("shared.jpg"));
             sb::SceneFile({sb::MeshNode(sb::Square(0))}, materials)
                 .WriteTo((d / "scenes/07_kibel.sgo").string());
         },
         "scene", "data/scenes/07_kibel.sgo",
         "65534 of its 65535 materials are named by no mesh and never drawn"},
        {"a sparse scene file of 40 GB",
         [](const fs::path& d) { fs::resize_file(d / "scenes/02_krzesla.sgo", 40ull << 30); },
         "scene", "data/scenes/02_krzesla.sgo", "too large (42949672960 bytes; at most 16777216)"},
        {"a scene file that is a link to /dev/zero",
         [](const fs::path& d) { LinkInstead(d / "scenes/00_creditsy.sgo", "/dev/zero"); }, "scene",
         "data/scenes/00_creditsy.sgo", "not a regular file (a device)"},
        {"a camera file one byte larger than its format holds",
         [](const fs::path& d) {
             // One byte over the limit is the smallest size that must be refused. Growing the file
             // this way fills the added part with zeros.
             fs::resize_file(d / "cam_routes/02_krzesla/cam0.sgc", kMostCameraFileBytes + 1);
         },
         "camera", "data/cam_routes/02_krzesla/cam0.sgc", "too large"},
        {"music that is a link to /dev/zero",
         [](const fs::path& d) { LinkInstead(d / "msx/msx.mp3", "/dev/zero"); }, "music",
         "data/msx/msx.mp3", "not a regular file (a device)"},
        {"scene texture missing", [](const fs::path& d) { fs::remove(d / "scenes/05_noooga.jpg"); },
         "texture", "data/scenes/05_noooga.jpg",
         "missing (a material of data/scenes/05_noooga.sgo)"},
        {"scene texture name with a folder",
         [](const fs::path& d) {
             // The name leads to data/2d/setup.jpg, a picture of the data folder, so the refusal
             // has to come from the folder in the name and not from a missing file.
             sb::SceneFile({sb::MeshNode(sb::Square(0))}, {sb::Material("../2d/setup.jpg")})
                 .WriteTo((d / "scenes/00_creditsy.sgo").string());
         },
         "scene", "data/scenes/00_creditsy.sgo", "not a plain file name"},
        {"route lists more cameras than it holds entries",
         [](const fs::path& d) {
             // The text declares 4 but holds only the pairs "a 0" and "b 10". The temporary stream
             // truncates the old file and closes at the end of the statement, so the text is on
             // disk before the check runs.
             std::ofstream(d / "cam_routes/06_vexo/cameras_time.cfg") << "4 a 0 b 10";
         },
         "camera", "data/cam_routes/06_vexo/cameras_time.cfg", "declares 4 cameras but holds 2"},
        {"route text without a count",
         [](const fs::path& d) {
             // The first word is not a number, so no count can be read from it.
             std::ofstream(d / "cam_routes/01_morvik/cameras_time.cfg") << "wide 0";
         },
         "camera", "data/cam_routes/01_morvik/cameras_time.cfg", "no camera count"},
        {"route text with a negative camera count",
         [](const fs::path& d) {
             // A well-formed entry follows the count, leaving the negative number as the fault.
             std::ofstream(d / "cam_routes/08_nasze_teksty/cameras_time.cfg") << "-1\na 0\n";
         },
         "camera", "data/cam_routes/08_nasze_teksty/cameras_time.cfg",
         "camera count -1 is negative"},
        {"bytes after a camera's last target key",
         [](const fs::path& d) { Append(d / "cam_routes/05_noooga/cam1.sgc", 5); }, "camera",
         "data/cam_routes/05_noooga/cam1.sgc", "5 bytes after the last target key"},
        {"camera without target keys",
         [](const fs::path& d) {
             // One key of a time and a position, then two zero 16-bit numbers: 2 + 16 + 2 + 2 = 22
             // bytes. That is the full size of a camera file with a single key, so the file is
             // neither cut short nor too long and only the absent target keys remain to report.
             Bytes().U16(1).U32(0).Vec(0, 0, 0).U16(0).U16(0).WriteTo(
                 (d / "cam_routes/07_kibel/cam0.sgc").string());
         },
         "camera", "data/cam_routes/07_kibel/cam0.sgc", "has no target keys"},
        {"route folder missing",
         [](const fs::path& d) { fs::remove_all(d / "cam_routes/04_organki"); }, "camera",
         "data/cam_routes/04_organki/", "route folder is missing"},
        {"music cut in half", [](const fs::path& d) { CutToHalf(d / "msx/msx.mp3"); }, "music",
         "data/msx/msx.mp3", "the file is cut short"},
        {"music that is not MP3",
         [](const fs::path& d) {
             // An MP3 frame header opens with the byte 0xFF, which 5000 bytes of 0x11 never
             // contain.
             tiny_show::WriteFile(d / "msx/msx.mp3", std::vector<std::uint8_t>(5000, 0x11));
         },
         "music", "data/msx/msx.mp3", "does not start with an MP3 frame"},
        {"empty music file", [](const fs::path& d) { tiny_show::WriteFile(d / "msx/msx.mp3", {}); },
         "music", "data/msx/msx.mp3", "file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy that SetUp made, or the one the previous case damaged, must go entirely:
        // fs::copy without an overwrite option fails on files that already exist.
        fs::remove_all("data");
        fs::copy(Pristine(), "data", fs::copy_options::recursive);
        c.damage("data");
        const ContentCheckReport report = CheckContent();
        // An assertion rather than an expectation, because problems[0] is read next. A failure
        // here ends the test and the later cases do not run.
        ASSERT_EQ(report.problems.size(), 1u) << Describe(report);
        const ContentProblem& problem = report.problems[0];
        EXPECT_EQ(problem.subsystem, c.subsystem);
        EXPECT_EQ(problem.file, c.file);
        // Only a part of the reason has to match, so a case can leave out the wording around it;
        // the whole reason is printed on failure.
        EXPECT_NE(problem.reason.find(c.reason), std::string::npos) << problem.reason;
    }
}

TEST_F(ContentCheckTest, ChecksInTheShowsLoadOrder) {
    // One fault in each stage: the lines come out music, dialog, loading screen, opening,
    // sequences, scenes with their textures, routes, late pictures.
    const char* removed[] = {"msx/msx.mp3",
                             "2d/setup.jpg",
                             "2d/loader_back.jpg",
                             "2d/prct40.jpg",
                             "2d/progress40.jpg",
                             "image_anims/morvik/morvik_086.jpg",
                             "image_anims/zelbra/zelbra_000.jpg",
                             "scenes/partyplace.sgo",
                             "scenes/02_krzesla.jpg",
                             "cam_routes/00_creditsy/cam1.sgc",
                             "2d/intro_screen.jpg",
                             "2d/title.png"};
    for (const char* file : removed) fs::remove(fs::path("data") / file);
    const ContentCheckReport report = CheckContent();
    // Equal sizes make the indexing below valid for both lists.
    ASSERT_EQ(report.problems.size(), std::size(removed)) << Describe(report);
    for (std::size_t i = 0; i < std::size(removed); ++i) {
        // Comparing by index makes the order count: the right files reported in another order fail
        // here.
        EXPECT_EQ(report.problems[i].file, "data/" + std::string(removed[i]));
        EXPECT_NE(report.problems[i].reason.find("missing"), std::string::npos);
    }
}

// Uses no fixture, since a complete data/ copied in beforehand would stand where each case puts
// its own entry.
TEST(ContentCheckWithoutDataTest, UnusableDataFolderIsOneProblemThatSaysWhy) {
    struct Case {
        const char* name;
        std::function<void()> make;  // what stands where data/ belongs
        // Compared in full, unlike the partial reasons of the planted faults.
        const char* reason;
    };
    const Case cases[] = {
        {"nothing", [] {}, "folder is missing beside the program"},
        {"a file", [] { std::ofstream("data") << "x"; }, "folder is a file"},
        {"a loop of symbolic links", [] { fs::create_symlink("data", "data"); },
         "folder is a loop of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, made before make() runs because make() writes to the
        // relative name "data". What one case leaves there cannot meet the next, whose
        // create_symlink would fail on an existing entry.
        WorkingFolder folder;
        c.make();
        // The same words are expected from the direct query and from the report's single problem,
        // so the two cannot drift apart.
        EXPECT_EQ(ContentFolderFault(), c.reason);
        const ContentCheckReport report = CheckContent();
        ASSERT_EQ(report.problems.size(), 1u);
        EXPECT_EQ(report.problems[0].file, "data/");
        EXPECT_EQ(report.problems[0].reason, c.reason);
    }
}

}  // namespace
