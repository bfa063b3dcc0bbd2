// Loading-screen pictures and placement; the drawing itself is platform::StretchBlit, which
// keeps what it drew so the background stays under every progress step. Each blit shows a whole
// frame, so a step blits only when its picture differs from the one on the window: 21 blits in
// the show's 440 steps, and the window shows the same pictures at the same steps as a blit per
// step would.
#include "host/loading_screen.h"

#include <array>
#include <chrono>
#include <thread>

#include "assets/image_buffer.h"
#include "demo/content.h"
#include "host/host_state.h"

namespace {

struct LoadingScreenPictures {
    bool begun = false;
    std::array<platform::Bitmap, kProgressPictureCount> progress;
    int shownIndex = -1;  // the progress picture last drawn; -1: none yet
};
LoadingScreenPictures screen;

// Draws the whole bitmap into the rectangle; a picture that failed to load is left out.
void Draw(const platform::Bitmap& bitmap, int x, int y, int width, int height) {
    if (bitmap.width <= 0 || bitmap.height <= 0) return;
    platform::StretchBlit(bitmap, 0, 0, bitmap.width, bitmap.height, x, y, width, height);
}

}  // namespace

std::string ProgressPicturePath(int index) {
    return "data/2d/prct" + std::to_string(2 * index) + ".jpg";
}

PixelRect ProgressRect(const ScreenScaleFactors& scale) {
    PixelRect rect;
    rect.x = static_cast<int>(464.0f * scale.sx);
    rect.y = static_cast<int>(321.0f * scale.sy);
    rect.width = static_cast<int>(96.0f * scale.sx);
    rect.height = static_cast<int>(96.0f * scale.sy);
    return rect;
}

int ProgressPictureIndex(std::int32_t count) {
    const int index = count * kProgressPictureCount / kProgressTotal;
    return index < kProgressPictureCount - 1 ? index : kProgressPictureCount - 1;
}

void BeginLoadingScreen(int pauseMs) {
    const platform::Bitmap background =
        LoadBitmap(kLoadingBackgroundPath, kLoadingBackgroundWidth, kLoadingBackgroundHeight);
    Draw(background, 0, 0, static_cast<int>(Demo.Surface.width),
         static_cast<int>(Demo.Surface.height));
    // All progress pictures are decoded now, so that a step never touches a file.
    for (int i = 0; i < kProgressPictureCount; ++i) {
        screen.progress[i] =
            LoadBitmap(ProgressPicturePath(i).c_str(), kProgressPictureSize, kProgressPictureSize);
    }
    screen.begun = true;
    screen.shownIndex = -1;
    // The background alone stays up a moment before loading starts.
    if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
}

void AdvanceLoadingScreen() {
    const int index = ProgressPictureIndex(Host.ProgressCount);
    // Drawing the picture already on the window again would leave every pixel as it is.
    if (screen.begun && index != screen.shownIndex) {
        const PixelRect rect = ProgressRect(Demo.ScreenScale);
        Draw(screen.progress[index], rect.x, rect.y, rect.width, rect.height);
        screen.shownIndex = index;
    }
    ++Host.ProgressCount;
}

void EndLoadingScreen() {
    for (platform::Bitmap& picture : screen.progress) picture = platform::Bitmap{};
    if (screen.begun) platform::EndBlitting();
    screen.begun = false;
}

void LoadContentShowingProgress() {
    LoadContent(ContentLoadHooks{AdvanceLoadingScreen, EndLoadingScreen});
}
