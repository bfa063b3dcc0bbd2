// `forge --only scenes`: builds the six scene files and writes them with their textures into
// OUT/scenes, one line per scene on stdout with its size.
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "forge.h"
#include "scenes/scene_kit.h"
#include "writers/byte_writer.h"
#include "writers/image_writer.h"
#include "writers/sgo_writer.h"

namespace forge {
namespace scenery {

// The order here is the order in which ForgeScenes writes the files, prints its lines and meets
// shared textures.
std::vector<BuiltScene> BuildAllScenes() {
    std::vector<BuiltScene> scenes;
    scenes.push_back(BuildPartyPlace());
    scenes.push_back(BuildCreditsScene());
    scenes.push_back(BuildChairsScene());
    scenes.push_back(BuildOrganScene());
    scenes.push_back(BuildLegScene());
    scenes.push_back(BuildToiletScene());
    return scenes;
}

}  // namespace scenery

// Stops at the first failure and returns false; files already written stay in the folder.
bool ForgeScenes(const std::string& outDir) {
    using namespace scenery;
    const auto start = std::chrono::steady_clock::now();
    const std::string folder = outDir + "/scenes";
    if (!MakeContentFolder(folder)) return false;
    const std::vector<BuiltScene> scenes = BuildAllScenes();
    // Pictures already written, by file name. The pointers lead into `scenes`, which outlives this
    // map, and both loops below bind by reference so that `&image` is never the address of a loop
    // copy.
    std::map<std::string, const Image*> written;
    for (const BuiltScene& built : scenes) {
        for (const auto& [name, image] : built.textures) {
            const auto it = written.find(name);
            if (it != written.end()) {
                // Scenes may share a picture name only if the pixels match; the repeat is then
                // skipped. Otherwise the second picture would overwrite the first on disk, and the
                // earlier scene would show the wrong one.
                if (it->second->rgb != image.rgb) {
                    std::fprintf(stderr, "forge: %s/%s: two different pictures by one name\n",
                                 folder.c_str(), name.c_str());
                    return false;
                }
                continue;
            }
            if (!forge::WriteJpeg(image, folder + "/" + name)) return false;
            written.emplace(name, &image);
        }
        // Comes after the scene's textures, so a failed texture means its scene file isn't
        // written.
        if (!WriteSceneFile(folder + "/" + built.fileName, built.scene)) return false;
        std::printf("forge: scenes/%s: %zu triangles, %zu nodes, %zu materials\n",
                    built.fileName.c_str(), CountTriangles(built.scene), CountNodes(built.scene),
                    built.scene.materials.size());
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("forge: scenes written in %.0f ms\n", ms);
    return true;
}

}  // namespace forge
