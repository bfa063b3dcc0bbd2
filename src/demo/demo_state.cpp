// Storage and reset of the show's program-wide values.
#include "demo/demo_state.h"

DemoState Demo;

void ResetDemoState() { Demo = DemoState{}; }

void ComputeScreenScale() {
    Demo.ScreenScale.sx =
        static_cast<float>(static_cast<std::uint32_t>(Demo.DisplayMode.width)) * 0.0009765625f;
    Demo.ScreenScale.sy =
        static_cast<float>(static_cast<std::uint32_t>(Demo.DisplayMode.height)) / 768.0f;
}
