// `forge --only cameras`: checks the nine camera routes against the hall and the scenes they
// are used with, then writes them into OUT/cam_routes/<route>/.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cameras/camera_routes.h"
#include "forge.h"
#include "scenes/scene_kit.h"

namespace forge {

bool ForgeCameraRoutes(const std::string& outDir) {
    using namespace scenery;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<BuiltScene> scenes = BuildAllScenes();
    bool ok = true;
    for (const CameraRoute& route : BuildCameraRoutes()) {
        std::vector<Box> keepOut = scenes.front().keepOut;  // the party place
        for (const BuiltScene& s : scenes) {
            if (s.fileName == route.sceneFile) {
                keepOut.insert(keepOut.end(), s.keepOut.begin(), s.keepOut.end());
            }
        }
        std::vector<std::string> problems = FindTimingProblems(route);
        for (const std::string& p : FindCameraCollisions(route, keepOut, 1.5f, 10)) {
            problems.push_back(p);
        }
        for (const std::string& problem : problems) {
            std::fprintf(stderr, "forge: cam_routes/%s\n", problem.c_str());
            ok = false;
        }
        ok = ok && WriteCameraRoute(outDir + "/cam_routes/" + route.folder, route.cameras);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("forge: camera routes written in %.0f ms\n", ms);
    return ok;
}

}  // namespace forge
