// The four picture sequences for the big screen: which effect each one plays, and the frame
// files (names and frame counts from the show's table). Frames render on every core; each frame
// depends only on its index, so the files are the same whatever the thread count.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "demo/show_timeline.h"
#include "forge.h"
#include "sequences/effects.h"
#include "writers/image_writer.h"

namespace forge {
namespace {

struct SequenceRecipe {
    const char* name;
    int frameCount;
    EffectRenderer render;
};

constexpr int kFrameSize = 256;

constexpr SequenceRecipe Recipe(SequenceIndex sequence, EffectRenderer render) {
    return {ScreenSequenceRows[sequence].name, ScreenSequenceRows[sequence].frameCount, render};
}

constexpr SequenceRecipe kSequences[] = {
    Recipe(kMorvik, RenderPlasma),
    Recipe(kZelbra, RenderTunnel),
    Recipe(kVexo, RenderRotozoom),
    Recipe(kPlimb, RenderFountain),
};
static_assert(std::size(kSequences) == kSequenceCount,
              "a recipe for every sequence the show plays");

}  // namespace

bool ForgeSequences(const std::string& outDir) {
    struct Job {
        const SequenceRecipe* recipe;
        int frame;
    };
    std::vector<Job> jobs;
    for (const SequenceRecipe& recipe : kSequences) {
        for (int frame = 0; frame < recipe.frameCount; ++frame) jobs.push_back({&recipe, frame});
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    auto worker = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            const Job& job = jobs[i];
            RgbImage frame(kFrameSize, kFrameSize);
            job.recipe->render(double(job.frame) / job.recipe->frameCount, frame);
            char file[64];
            std::snprintf(file, sizeof file, "%s_%03d.jpg", job.recipe->name, job.frame);
            const std::string path = outDir + "/image_anims/" + job.recipe->name + "/" + file;
            if (!WriteJpeg(frame, path)) ok = false;
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& thread : pool) thread.join();
    return ok;
}

}  // namespace forge
