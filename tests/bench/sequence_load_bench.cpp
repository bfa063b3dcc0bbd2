// Cost of picture sequences: 440 frames of 256 x 256 JPEG (the show's four sequences together)
// loaded as the show loads them (each file read and checked by decoding it), against DevIL
// decoding the same files alone and against decoding into our own buffer; and the cost, while
// the show plays, of binding a frame other than the one shown last (decoded and uploaded).
// Needs a display (run under xvfb-run).
#include <GL/gl.h>
#include <IL/il.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/devil.h"
#include "assets/image_buffer.h"
#include "assets/image_sequence.h"
#include "platform/platform.h"
#include "support/scratch_folder.h"
#include "support/test_pictures.h"

namespace {

constexpr int kFrames = 440;
constexpr int kSize = 256;

// Writes the frames once per run: smooth gradients with a moving stripe, so each frame differs
// and the JPEG data is of a realistic size.
const ScratchFolder& Frames() {
    static const ScratchFolder folder;
    static const bool written = [] {
        std::vector<std::uint8_t> bytes(kSize * kSize * 3);
        for (int frame = 0; frame < kFrames; ++frame) {
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    std::uint8_t* pixel = &bytes[(y * kSize + x) * 3];
                    pixel[0] = static_cast<std::uint8_t>(x + frame);
                    pixel[1] = static_cast<std::uint8_t>(y * 2 - frame);
                    pixel[2] = static_cast<std::uint8_t>(((x + y + frame * 3) / 16) % 2 ? 220 : 30);
                }
            }
            char name[32];
            std::snprintf(name, sizeof name, "frame_%03d.jpg", frame);
            WriteTestPicture(folder.Path(name), kSize, kSize, 3, bytes);
        }
        return true;
    }();
    (void)written;
    return folder;
}

std::string FramePath(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%03d.jpg", frame);
    return Frames().Path(name);
}

bool EnsureContext() {
    static const bool ready =
        platform::InitVideo() &&
        platform::CreateGLWindow("bench", 64, 64, platform::WindowFrame::None) &&
        platform::CreateGLContext() && platform::MakeGLContextCurrent();
    return ready;
}

void BM_LoadSequence(benchmark::State& state) {
    if (!EnsureContext()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    const std::string prefix = Frames().Path("frame_");
    for (auto _ : state) {
        ImageSequence sequence;
        sequence.Load(prefix.c_str(), "jpg", kFrames, 3);
        glFinish();
        benchmark::DoNotOptimize(sequence.frames[kFrames - 1].jpeg.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_BindNextFrame(benchmark::State& state) {
    if (!EnsureContext()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    const std::string prefix = Frames().Path("frame_");
    ImageSequence sequence;
    sequence.Load(prefix.c_str(), "jpg", kFrames, 3);
    for (auto _ : state) {
        sequence.currentFrame = (sequence.currentFrame + 1) % kFrames;
        sequence.Bind();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DevILDecodeOnly(benchmark::State& state) {
    StartDevIL();
    std::vector<std::string> paths;
    for (int frame = 0; frame < kFrames; ++frame) paths.push_back(FramePath(frame));
    for (auto _ : state) {
        for (const std::string& path : paths) {
            ILuint image = 0;
            ilGenImages(1, &image);
            ilBindImage(image);
            ilLoadImage(path.c_str());
            benchmark::DoNotOptimize(ilGetData());
            ilDeleteImages(1, &image);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_DecodePicture(benchmark::State& state) {
    std::vector<std::string> paths;
    for (int frame = 0; frame < kFrames; ++frame) paths.push_back(FramePath(frame));
    for (auto _ : state) {
        for (const std::string& path : paths) {
            auto picture = DecodePicture(path.c_str(), PixelLayout::Own);
            benchmark::DoNotOptimize(picture);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK(BM_LoadSequence)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BindNextFrame)->Unit(benchmark::kMicrosecond)->Iterations(440);
BENCHMARK(BM_DevILDecodeOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
