// The player's time line, drawn as white quads blended over the picture.
#include "host/time_line_overlay.h"

#include <algorithm>

#include "demo/demo_state.h"
#include "demo/pass_2d.h"
#include "demo/show_timeline.h"

void DrawTimeLine(const FrameState& frame) {
    const float width = SurfaceWidth();
    const float height = SurfaceHeight();
    // SetViewport2D maps the whole height onto the band: a strip above the band's lower edge.
    const float top = 0.90f * height;
    const float bottom = 0.95f * height;
    const float left = 0.05f * width;
    const float right = 0.95f * width;
    const auto xAt = [&](float showMs) {
        return left + (right - left) * std::clamp(showMs / kShowEndMs, 0.0f, 1.0f);
    };

    Pass2D pass("time line");
    pass.NoTexture();
    // Darkened behind it, so it reads over a white flash as over black.
    pass.Blend(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    pass.Alpha(0.6f);
    pass.Quad(left - 4.0f, top - 4.0f, right + 4.0f, bottom + 4.0f);
    pass.Blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (frame.routine >= 0) {
        const int next = frame.routine + 1;
        pass.Alpha(0.35f);
        pass.Quad(
            xAt(static_cast<float>(SceneStartTimes[frame.routine])), top,
            xAt(static_cast<float>(next < kSceneRoutineCount ? SceneStartTimes[next] : kShowEndMs)),
            bottom);
    }
    pass.Alpha(0.8f);
    for (const std::int32_t startMs : SceneStartTimes) {
        const float x = xAt(static_cast<float>(startMs));
        pass.Quad(x, top, x + 1.0f, bottom);
    }
    const float middle = (top + bottom) / 2.0f;
    pass.Quad(left, middle - 1.0f, xAt(frame.nowMs), middle + 1.0f);
    pass.Alpha(1.0f);
    const float now = xAt(frame.nowMs);
    pass.Quad(now - 2.0f, top - 3.0f, now + 2.0f, bottom + 3.0f);
}
