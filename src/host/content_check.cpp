// The content check: the show's load order (music, dialog picture, loading screen, then the
// content lists LoadContent reads, demo/content.h) walked with the GL-free halves of the loaders.
#include "host/content_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>

#include "anim/camera_route.h"
#include "assets/image_buffer.h"
#include "assets/image_sequence.h"
#include "assets/mp3_frames.h"
#include "assets/warning.h"
#include "demo/content.h"
#include "demo/demo_state.h"
#include "host/loading_screen.h"
#include "host/mode_dialog.h"
#include "platform/platform.h"
#include "scene/scene.h"

namespace fs = std::filesystem;

namespace {

// Walks the show's content in load order and gathers every fault into one ContentCheckReport.
// CheckContent drives a ContentChecker, whose methods pass each file through Present, which counts
// it and tries to open it, and then through the reader for its kind. Faults the checker sees go
// straight to Problem; those the loaders raise as warnings reach it through the sink CheckContent
// installs, so the sink has to be in place before the first loader runs. RunContentCheck prints
// the report and turns it into an exit status, while ContentFolderUsable tests the folder alone.
constexpr const char* kContentFolder = "data";
constexpr const char* kScenesFolder = "data/scenes/";

// A path as the user reads it: normalised, and relative to the program's folder (the working
// directory during the check) when it lies inside it.
std::string Shown(const std::string& path) {
    // Normalising works on the text alone, so the path of a missing file can be shown too.
    fs::path shown = fs::path(path).lexically_normal();
    std::error_code error;
    const fs::path here = fs::current_path(error);
    if (shown.is_absolute() && !error) {
        const fs::path relative = shown.lexically_relative(here);
        // With /opt/show as working directory, /opt/show/data/a.jpg becomes data/a.jpg;
        // /opt/other/a.jpg would become ../other/a.jpg, so it stays absolute.
        if (!relative.empty() && *relative.begin() != "..") shown = relative;
    }
    return shown.string();
}

// "folder is missing", "folder is a loop of symbolic links", ...; empty for a folder.
std::string FolderProblem(const std::string& path) {
    const std::string fault = platform::FolderFault(path.c_str());
    return fault.empty() ? fault : "folder is " + fault;
}

// How many of the scene's materials no mesh names: they are never drawn.
std::size_t UnnamedMaterials(const Scene& scene) {
    std::vector<bool> named(scene.materials.size(), false);
    // A list of nodes still to visit takes the place of recursion, so a deeply nested scene costs
    // no call stack. The pointers lead into the scene, which stays unchanged during the walk.
    std::vector<const SceneNode*> pending;
    for (const SceneNode& root : scene.roots) pending.push_back(&root);
    while (!pending.empty()) {
        const SceneNode* node = pending.back();
        pending.pop_back();
        const Mesh* mesh = node->mesh();
        // A node may carry no mesh, and an index past the materials must not write outside the
        // vector.
        if (mesh != nullptr && mesh->materialIndex < named.size())
            named[mesh->materialIndex] = true;
        for (const SceneNode& child : node->children) pending.push_back(&child);
    }
    return static_cast<std::size_t>(std::count(named.begin(), named.end(), false));
}

// Picture asks for this text only when it rejects a format, so 3 bytes, which it accepts under
// every rule, has no case of its own.
std::string PixelText(int bytesPerPixel) {
    switch (bytesPerPixel) {
        case 1:
            return "1 byte per pixel (grey)";
        case 2:
            return "2 bytes per pixel (grey and alpha)";
        case 4:
            return "4 bytes per pixel (RGBA)";
        default:
            return std::to_string(bytesPerPixel) + " bytes per pixel";
    }
}

class ContentChecker {
  public:
    ContentCheckReport report;

    void Problem(const std::string& subsystem, const std::string& file, const std::string& reason) {
        // Shortening the path here makes the checker's own findings and the loaders' warnings name
        // files in the same way.
        report.problems.push_back(ContentProblem{subsystem, Shown(file), reason});
    }

    // Counts the file; false, after naming the problem in the words the show's loaders use,
    // when it is not a regular file that can be opened. How large it may be is up to its reader.
    bool Present(const std::string& subsystem, const std::string& path) {
        ++report.fileCount;
        platform::File file;
        if (!file.Open(path.c_str(), UINT64_MAX)) {
            Problem(subsystem, path, file.Failure());
            return false;
        }
        return true;
    }

    void Picture(const std::string& subsystem, const std::string& path, const PictureRule& rule) {
        if (!Present(subsystem, path)) return;
        std::string failure;
        const std::optional<DecodedPicture> picture = DecodeTexturePicture(path.c_str(), &failure);
        if (!picture) {
            Problem(subsystem, path, failure);
            return;
        }
        // A rule width of 0 accepts any size, and the rule's height is then ignored. A wrong size
        // does not end the check, so one picture can yield two problems, size and format.
        if (rule.width != 0 && (picture->width != rule.width || picture->height != rule.height)) {
            Problem(subsystem, path,
                    "picture is " + std::to_string(picture->width) + "x" +
                        std::to_string(picture->height) + ", expected " +
                        std::to_string(rule.width) + "x" + std::to_string(rule.height));
        }
        const int bytes = picture->bytesPerPixel;
        if (bytes != 3 && !(rule.alphaAllowed && bytes == 4)) {
            Problem(
                subsystem, path,
                "picture has " + PixelText(bytes) +
                    (rule.alphaAllowed ? ", expected 3 (RGB) or 4 (RGBA)" : ", expected 3 (RGB)"));
        }
    }

    void Music(const char* path) {
        if (!Present("music", path)) return;
        platform::File file;
        std::vector<std::uint8_t> bytes;
        // Present opened the file without a size limit; this second opening applies the music's
        // own, so a file that is too large counts as found and fails here with its reason.
        if (!file.Open(path, kMostMusicFileBytes) || !file.ReadToEnd(bytes)) {
            Problem("music", path, file.Failure());
            return;
        }
        // An empty file reads without error, so it is named here and the scan is never given a
        // buffer of no bytes.
        if (bytes.empty()) {
            Problem("music", path, "file is empty");
            return;
        }
        const Mp3Scan scan = ScanMp3Frames(bytes.data(), bytes.size());
        if (!scan.fault.empty()) Problem("music", path, scan.fault);
    }

    void Sequence(const SequenceSource& source) {
        const fs::path folder = fs::path(source.prefix).parent_path();
        const std::string problem = FolderProblem(folder.string());
        if (!problem.empty()) {
            // Without the folder no frame can be found: all of them are counted, but a sequence of
            // 200 frames gives one problem instead of 200.
            report.fileCount += source.frameCount;
            Problem("sequence", folder.string() + "/",
                    problem + " (" + std::to_string(source.frameCount) + " frames)");
            return;
        }
        for (int k = 0; k < source.frameCount; ++k) {
            Picture(
                "sequence",
                SequenceFrameFile(source.prefix.c_str(), k, kSequenceDigits, kSequenceExtension),
                {});
        }
    }

    void SceneFile(const std::string& path) {
        if (!Present("scene", path)) return;
        Scene scene;
        std::uint64_t bytesAfterEnd = 0;
        // Parse names what it finds itself: a file too large, a short file, indices out of
        // range, deep nesting, texture names that are not plain file names.
        const bool complete = scene.Parse(path.c_str(), kPortableNodeDepth, &bytesAfterEnd);
        if (bytesAfterEnd > 0) {
            Problem("scene", path,
                    std::to_string(bytesAfterEnd) + " bytes after the last material record");
        }
        // A scene that stopped early may lack the very meshes that name its materials, so unused
        // ones are counted only after a complete parse.
        const std::size_t unnamed = complete ? UnnamedMaterials(scene) : 0;
        if (unnamed > 0) {
            // The show loads their pictures all the same.
            Problem("scene", path,
                    std::to_string(unnamed) + " of its " + std::to_string(scene.materials.size()) +
                        " materials are named by no mesh and never drawn");
        }
        // Runs after a failed parse as well, over whatever materials were read by then.
        for (std::size_t i = 0; i < scene.materials.size(); ++i) {
            const Material& material = scene.materials[i];
            // Parse has already reported a refused name, and no path may be built from it.
            if (material.textureNameRefused) continue;
            if (material.textureName.empty()) {
                Problem("scene", path, "material " + std::to_string(i) + " names no texture");
                continue;
            }
            const std::string texture = kScenesFolder + material.textureName;
            // Materials may share a picture; the file is looked at once.
            if (!textures_.insert(texture).second) continue;
            const std::size_t before = report.problems.size();
            Picture("texture", texture, {});
            // Everything from this index on was added by Picture, directly or through the warning
            // sink. With 5 problems before and 6 after, only number 5 gets the scene's name.
            for (std::size_t p = before; p < report.problems.size(); ++p) {
                report.problems[p].reason += " (a material of " + Shown(path) + ")";
            }
        }
    }

    void Route(const std::string& folder) {
        // File names are appended directly, so the folder has to end in a slash.
        const std::string cfg = folder + "cameras_time.cfg";
        const std::string problem = FolderProblem(folder);
        if (!problem.empty()) {
            // Only the list itself is counted, since the number of cameras is not known without
            // it.
            ++report.fileCount;
            Problem("camera", folder, "route " + problem);
            return;
        }
        if (!Present("camera", cfg)) return;
        // ReadCameraTimes names a text file without a count or with fewer entries than it says.
        const std::size_t before = report.problems.size();
        const std::vector<std::uint32_t> startTimes = ReadCameraTimes(cfg.c_str());
        // An empty result with no new problem means the list was read but holds nothing. If the
        // reader did warn, a second line would only repeat it, and the loop below has nothing to
        // visit.
        if (startTimes.empty() && report.problems.size() == before) {
            Problem("camera", cfg, "lists no camera");
            return;
        }
        // Only the number of start times matters here: entry i stands for the file
        // CameraFileName(i). A camera that is missing or fails to load is skipped, so the later
        // ones are still checked.
        for (std::uint32_t i = 0; i < startTimes.size(); ++i) {
            const std::string file = folder + CameraFileName(i);
            if (!Present("camera", file)) continue;
            CameraPath camera;
            std::uint64_t bytesAfterEnd = 0;
            if (!camera.LoadFile(file.c_str(), &bytesAfterEnd)) continue;  // named why
            if (bytesAfterEnd > 0) {
                Problem("camera", file,
                        std::to_string(bytesAfterEnd) + " bytes after the last target key");
            }
            // When both tracks are empty, only the eye keys are named.
            if (camera.eyeTrack.count() == 0 || camera.targetTrack.count() == 0) {
                Problem("camera", file,
                        camera.eyeTrack.count() == 0 ? "has no eye keys" : "has no target keys");
            }
        }
    }

  private:
    std::set<std::string> textures_;
};

}  // namespace

// The addition depends on the exact wording "folder is missing", so a change to the text from
// FolderProblem or platform::FolderFault must be matched here.
std::string ContentFolderFault() {
    const std::string problem = FolderProblem(kContentFolder);
    return problem == "folder is missing" ? problem + " beside the program" : problem;
}

bool ContentFolderUsable() {
    const std::string fault = ContentFolderFault();
    if (fault.empty()) return true;
    // The base directory is printed directly before the folder's name, so it has to bring its own
    // trailing separator.
    std::fprintf(stderr, "partyplace: %s%s/: %s; there is nothing to show\n",
                 Demo.BaseDirectory.c_str(), kContentFolder, fault.c_str());
    return false;
}

ContentCheckReport CheckContent() {
    ContentChecker check;
    // The sink holds a reference to the local checker, so the previous sink must be back in place
    // before either return.
    const WarningSink previous = SetWarningSink(
        [&check](const Warning& w) { check.Problem(w.subsystem, w.file, w.reason); });

    const std::string folderFault = ContentFolderFault();
    // An unusable folder ends the check with this one problem and a file count of 0, instead of
    // one problem for every file below it.
    if (!folderFault.empty()) {
        check.Problem("content", std::string(kContentFolder) + "/", folderFault);
        SetWarningSink(previous);
        return check.report;
    }
    // Start-up: the music, the dialog picture, the loading screen.
    check.Music(kMusicPath);
    check.Picture("picture", kDialogPicturePath, {kDialogPictureWidth, kDialogPictureHeight});
    check.Picture("picture", kLoadingBackgroundPath,
                  {kLoadingBackgroundWidth, kLoadingBackgroundHeight});
    for (int i = 0; i < kProgressPictureCount; ++i) {
        check.Picture("picture", ProgressPicturePath(i),
                      {kProgressPictureSize, kProgressPictureSize});
    }
    // LoadContent's lists, in its order.
    check.Picture("picture", OpeningPictureSource.path, OpeningPictureSource.rule);
    for (const SequenceSource& source : SequenceSources) check.Sequence(source);
    for (const SceneSource& source : SceneSources) check.SceneFile(source.path);
    for (const CameraRouteSource& source : CameraRouteSources) check.Route(source.folder);
    for (const PictureSource& source : LatePictureSources) {
        check.Picture("picture", source.path, source.rule);
    }

    SetWarningSink(previous);
    return check.report;
}

int RunContentCheck() {
    const ContentCheckReport report = CheckContent();
    for (const ContentProblem& problem : report.problems) {
        std::printf("%s: %s: %s\n", problem.subsystem.c_str(), problem.file.c_str(),
                    problem.reason.c_str());
    }
    const std::size_t count = report.problems.size();
    std::printf("check: %d files, %zu %s\n", report.fileCount, count,
                count == 1 ? "problem" : "problems");
    // Output to a pipe or file is buffered, so it is pushed out before the status is returned.
    std::fflush(stdout);
    return count == 0 ? 0 : 1;
}
