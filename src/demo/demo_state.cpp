// Storage and reset of the show's program-wide values.
#include "demo/demo_state.h"

// Holds the one shared state object and derives the 2D layout from the surface size. Both public
// sizing calls go through SetSurface, which stores the size before ScaleToSurface reads it.
DemoState Demo;

void ResetDemoState() { Demo = DemoState{}; }

namespace {

void ScaleToSurface() {
    const ScreenScaleFactors scale{static_cast<float>(Demo.Surface.width) * 0.0009765625f,
                                   static_cast<float>(Demo.Surface.height) / 768.0f};
    Demo.ScreenScale = scale;
    for (int i = 0; i < kTitleCount; ++i) {
        // Scaling starts from the authored rectangle each time, so truncation does not build up
        // over repeated resizes. At width 1280 sx is 1.25, and an authored x of 101 becomes 126.
        const TitleRect& authored = kAuthoredTitleRects[i];
        TitleRect& rect = Demo.TitleRects[i];
        rect.x1 = static_cast<std::int32_t>(static_cast<float>(authored.x1) * scale.sx);
        rect.x2 = static_cast<std::int32_t>(static_cast<float>(authored.x2) * scale.sx);
        rect.y1 = static_cast<std::int32_t>(static_cast<float>(authored.y1) * scale.sy);
        rect.y2 = static_cast<std::int32_t>(static_cast<float>(authored.y2) * scale.sy);
    }
}

void SetSurface(int width, int height) {
    Demo.Surface =
        SurfaceSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    ScaleToSurface();
}

}  // namespace

void ComputeScreenScale() { SetSurface(Demo.DisplayMode.width, Demo.DisplayMode.height); }

void ResizeSurface(int width, int height) {
    // Checked before the cast to unsigned, which would turn -1 into 4294967295.
    if (width <= 0 || height <= 0) return;
    SetSurface(width, height);
}
