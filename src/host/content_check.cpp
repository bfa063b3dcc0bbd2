// The content check: the show's load order (music, dialog picture, loading screen, then the
// content lists LoadContent reads, demo/content.h) walked with the GL-free halves of the loaders.
#include "host/content_check.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "scene/scene.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kScenesFolder = "data/scenes/";

// A path as the user reads it: normalised, and relative to the program's folder (the working
// directory during the check) when it lies inside it.
std::string Shown(const std::string& path) {
    fs::path shown = fs::path(path).lexically_normal();
    if (shown.is_absolute()) {
        const fs::path relative = shown.lexically_relative(fs::current_path());
        if (!relative.empty() && *relative.begin() != "..") shown = relative;
    }
    return shown.string();
}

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
        report.problems.push_back(ContentProblem{subsystem, Shown(file), reason});
    }

    // Counts the file; false, after naming the problem, when it is not a readable file.
    bool Present(const std::string& subsystem, const std::string& path) {
        ++report.fileCount;
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (!fs::exists(status)) {
            Problem(subsystem, path, "missing");
            return false;
        }
        if (!fs::is_regular_file(status)) {
            Problem(subsystem, path, "not a regular file");
            return false;
        }
        if (!std::ifstream(path, std::ios::binary)) {
            Problem(subsystem, path, "cannot be read");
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
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        if (bytes.empty()) {
            Problem("music", path, "file is empty");
            return;
        }
        const Mp3Scan scan = ScanMp3Frames(bytes.data(), bytes.size());
        if (!scan.fault.empty()) Problem("music", path, scan.fault);
    }

    void Sequence(const SequenceSource& source) {
        const fs::path folder = fs::path(source.prefix).parent_path();
        if (!fs::is_directory(folder)) {
            report.fileCount += source.frameCount;
            Problem("sequence", folder.string() + "/",
                    "folder is missing (" + std::to_string(source.frameCount) + " frames)");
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
        // Parse names what it finds itself: a short file, indices out of range, deep nesting,
        // texture names that are not plain file names.
        scene.Parse(path.c_str(), kPortableNodeDepth, &bytesAfterEnd);
        if (bytesAfterEnd > 0) {
            Problem("scene", path,
                    std::to_string(bytesAfterEnd) + " bytes after the last material record");
        }
        for (std::size_t i = 0; i < scene.materials.size(); ++i) {
            const Material& material = scene.materials[i];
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
            for (std::size_t p = before; p < report.problems.size(); ++p) {
                report.problems[p].reason += " (a material of " + Shown(path) + ")";
            }
        }
    }

    void Route(const std::string& folder) {
        const std::string cfg = folder + "cameras_time.cfg";
        if (!fs::is_directory(folder)) {
            ++report.fileCount;
            Problem("camera", folder, "route folder is missing");
            return;
        }
        if (!Present("camera", cfg)) return;
        // ReadCameraTimes names a text file without a count or with fewer entries than it says.
        const std::size_t before = report.problems.size();
        const std::vector<std::uint32_t> startTimes = ReadCameraTimes(cfg.c_str());
        if (startTimes.empty() && report.problems.size() == before) {
            Problem("camera", cfg, "lists no camera");
            return;
        }
        for (std::uint32_t i = 0; i < startTimes.size(); ++i) {
            const std::string file = folder + CameraFileName(i);
            if (!Present("camera", file)) continue;
            CameraPath camera;
            std::uint64_t bytesAfterEnd = 0;
            camera.LoadFile(file.c_str(), &bytesAfterEnd);
            if (bytesAfterEnd > 0) {
                Problem("camera", file,
                        std::to_string(bytesAfterEnd) + " bytes after the last target key");
            }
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

ContentCheckReport CheckContent() {
    ContentChecker check;
    const WarningSink previous = SetWarningSink(
        [&check](const Warning& w) { check.Problem(w.subsystem, w.file, w.reason); });

    if (!fs::is_directory("data")) {
        check.Problem("content", "data/", "folder is missing beside the program");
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
    std::fflush(stdout);
    return count == 0 ? 0 : 1;
}
