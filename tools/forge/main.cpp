// forge --out DIR [--only PART,...]: writes the show's data folder into DIR.
// forge --icons DIR: writes the desktop icon that an install puts beside the desktop entry.
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "forge.h"

namespace {

// Turns the command line into runs of the content generators and an exit status. All arguments are
// read before anything is written; the icons come first, then the parts of a fixed table in table
// order, whatever order --only gives. Each generator takes its output folder and returns a bool; a
// failure is reported and remembered, but the later ones still run. The status is 0 for success, 1
// when a generator failed and 2 for unusable arguments.
struct Part {
    const char* name;
    std::function<bool(const std::string&)> run;
};

void PrintUsage() {
    std::puts(
        "usage: forge --out DIR [--only PART[,PART...]] [--icons ICONDIR]\n"
        "Writes the show's content into DIR (DIR/2d, DIR/image_anims, DIR/msx, DIR/scenes,\n"
        "DIR/cam_routes). PART is one of: pictures, sequences, music, scenes, cameras.\n"
        "--icons writes the desktop icon as ICONDIR/hicolor/NxN/apps/partyplace.png;\n"
        "either folder may be given alone.");
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir;
    std::string only;
    std::string iconDir;
    for (int i = 1; i < argc; ++i) {
        // An option counts only with a value after it: a final "--out" fails the i + 1 test and
        // ends in the unknown-argument branch. The ++i steps over the value.
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            outDir = argv[++i];
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--icons") == 0 && i + 1 < argc) {
            iconDir = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            PrintUsage();
            return 0;
        } else {
            std::fprintf(stderr, "forge: unknown argument '%s'\n", argv[i]);
            PrintUsage();
            return 2;
        }
    }
    if (outDir.empty() && iconDir.empty()) {
        PrintUsage();
        return 2;
    }
    bool ok = true;
    if (!iconDir.empty() && !forge::ForgeIcons(iconDir)) {
        std::fprintf(stderr, "forge: icons failed\n");
        ok = false;
    }
    if (outDir.empty()) return ok ? 0 : 1;
    while (outDir.size() > 1 && outDir.back() == '/') outDir.pop_back();

    const std::vector<Part> parts = {
        {"pictures", forge::ForgePictures},    {"sequences", forge::ForgeSequences},
        {"music", forge::ForgeMusic},          {"scenes", forge::ForgeScenes},
        {"cameras", forge::ForgeCameraRoutes},
    };
    std::vector<std::string> wanted;
    std::stringstream list(only);
    // An empty list yields no names, and an empty wanted selects every part below. An empty name,
    // as in "music,,scenes", matches no part and is refused.
    for (std::string name; std::getline(list, name, ',');) {
        bool known = false;
        for (const Part& part : parts) known = known || name == part.name;
        if (!known) {
            std::fprintf(stderr,
                         "forge: --only: '%s' is not a part (pictures, sequences, music, scenes, "
                         "cameras)\n",
                         name.c_str());
            return 2;
        }
        wanted.push_back(name);
    }

    for (const Part& part : parts) {
        // Looping over parts rather than names means a name given twice still runs its part once.
        bool selected = wanted.empty();
        for (const std::string& name : wanted) selected = selected || name == part.name;
        if (!selected) continue;
        if (!part.run(outDir)) {
            std::fprintf(stderr, "forge: %s failed\n", part.name);
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
