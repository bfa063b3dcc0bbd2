// Speed of key-track evaluation and of loading a scene (parse alone, and parse + texture +
// display lists). Run by hand under a display: xvfb-run -a build-test/tests/benchmarks
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "anim/key_track.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "support/scene_bytes.h"
#include "support/test_pictures.h"
#include "support/working_folder.h"

namespace {

namespace sb = scene_bytes;

// Keys sit 1000 time units apart starting at 0, so the last one is at (keyCount - 1) * 1000; the
// benchmarks derive their time range from that spacing. One vector serves as both the first and
// the third value of a key.
KeyTrack MakeTrack(int keyCount) {
    KeyTrack track;
    track.InsertKeys(0, static_cast<std::uint32_t>(keyCount));
    for (int i = 0; i < keyCount; ++i) {
        const Vec3 position{static_cast<float>(i % 7), static_cast<float>(i % 3), 1.0f};
        Quat rotation{};
        rotation.FromAxisAngle(0, 1, 0, 0.1f * static_cast<float>(i));
        track.SetKey(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i) * 1000, &position,
                     &rotation, &position);
    }
    return track;
}

// Times spread over the whole track, so the linear key search runs its average length.
void BM_KeyTrackEvaluatePosition(benchmark::State& state) {
    const int keyCount = static_cast<int>(state.range(0));
    const KeyTrack track = MakeTrack(keyCount);
    const std::uint32_t span = static_cast<std::uint32_t>(keyCount - 1) * 1000;
    std::uint32_t time = 0;
    Vec3 position{};
    for (auto _ : state) {
        track.Evaluate(time, &position, nullptr, nullptr);
        benchmark::DoNotOptimize(position);
        // The modulus is span + 1, so the last key's own time can come up too. With 10 keys span
        // is 9000 and the times run 0, 7919, 6837, 5755; the scattered order keeps successive
        // lookups from walking the keys in sequence.
        time = (time + 7919) % (span + 1);
    }
}
BENCHMARK(BM_KeyTrackEvaluatePosition)->Arg(2)->Arg(10)->Arg(100);

void BM_KeyTrackEvaluateRotation(benchmark::State& state) {
    const int keyCount = static_cast<int>(state.range(0));
    const KeyTrack track = MakeTrack(keyCount);
    const std::uint32_t span = static_cast<std::uint32_t>(keyCount - 1) * 1000;
    std::uint32_t time = 0;
    Quat rotation{};
    for (auto _ : state) {
        // Null for the other two outputs asks for the rotation alone, over the same times as the
        // position benchmark.
        track.Evaluate(time, nullptr, &rotation, nullptr);
        benchmark::DoNotOptimize(rotation);
        time = (time + 7919) % (span + 1);
    }
}
BENCHMARK(BM_KeyTrackEvaluateRotation)->Arg(2)->Arg(10)->Arg(100);

// A textured grid of 101 x 51 vertices: 10 000 triangles in one mesh, one material.
Bytes TenThousandTriangles() {
    sb::MeshBody grid;
    const int columns = 101, rows = 51;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            grid.vertices.push_back(
                {static_cast<float>(x), static_cast<float>(y), static_cast<float>((x * y) % 5)});
            // The divisors are columns - 1 and rows - 1, so the coordinates run from 0 to 1; they
            // must change with the grid size.
            grid.texCoords.push_back({x / 100.0f, y / 50.0f});
        }
    }
    for (int y = 0; y + 1 < rows; ++y) {
        for (int x = 0; x + 1 < columns; ++x) {
            // Vertices are stored row by row, so cell x = 2, y = 1 gets a = 103, b = 104, c = 204,
            // d = 205. The largest index, 5150, fits 16 bits.
            const auto a = static_cast<std::uint16_t>(y * columns + x);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + columns);
            const auto d = static_cast<std::uint16_t>(c + 1);
            // Both triangles share the diagonal a-d and wind the same way. Texture coordinates
            // were pushed in step with the vertices, so the same indices serve for both.
            grid.faces.push_back({a, b, d, a, b, d});
            grid.faces.push_back({a, d, c, a, d, c});
        }
    }
    grid.material = 0;
    return sb::SceneFile({sb::MeshNode(grid, {{{0, {0, 0, 0}}, {1000, {1, 1, 1}}}, {}, {}})},
                         {sb::Material("grid.png")});
}

class SceneFolder {
  public:
    SceneFolder() {
        std::filesystem::create_directories("data/scenes");
        WriteTestPicture("data/scenes/grid.png", 64, 64, 3,
                         std::vector<std::uint8_t>(64 * 64 * 3, 128));
        TenThousandTriangles().WriteTo("grid.sgo");
        // Kept as an absolute path, so a benchmark can come back here after the working folder has
        // changed.
        base = std::filesystem::current_path();
    }
    WorkingFolder folder;
    std::filesystem::path base;
};

void BM_SceneParse10kTriangles(benchmark::State& state) {
    SceneFolder files;
    for (auto _ : state) {
        // A fresh Scene each time, so nothing parsed earlier is reused; its destruction falls
        // inside the timing.
        Scene scene;
        benchmark::DoNotOptimize(scene.Parse("grid.sgo", 30));
    }
}
BENCHMARK(BM_SceneParse10kTriangles)->Unit(benchmark::kMillisecond);

void BM_SceneLoad10kTriangles(benchmark::State& state) {
    // Static, so the window and context are set up once even when the library calls this function
    // repeatedly.
    static const bool gl = platform::InitVideo() &&
                           platform::CreateGLWindow("bench", 64, 64, platform::WindowFrame::None) &&
                           platform::CreateGLContext() && platform::MakeGLContextCurrent();
    if (!gl) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    SceneFolder files;
    for (auto _ : state) {
        // The scene is named by a relative path, so each pass must start from base.
        std::filesystem::current_path(files.base);
        Scene scene;
        scene.Load("grid.sgo");
        // Waits for the queued GL work, so that its cost counts towards this pass.
        glFinish();
        state.PauseTiming();
        // Frees the list outside the timing; otherwise one would pile up per iteration.
        glDeleteLists(scene.roots[0].mesh()->displayList, 1);
        state.ResumeTiming();
    }
    std::filesystem::current_path(files.base);
}
BENCHMARK(BM_SceneLoad10kTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
