// The player's time line, drawn as white quads blended over the picture.
#include "host/time_line_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "demo/demo_state.h"
#include "demo/pass_2d.h"
#include "demo/show_timeline.h"
#include "host/overlay_panel.h"
#include "host/pixel_digits.h"

std::string ShowTimeText(float showMs) {
    const int seconds = static_cast<int>(std::max(showMs, 0.0f) / 1000.0f);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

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

    // The font's pixel grows with the picture: 3 screen pixels at 768 lines.
    const float cell = std::max(1.0f, std::floor(height / 200.0f));
    const float textTop = top - 2.0f * cell - PixelDigitsHeight(cell);

    Pass2D pass("time line");
    DarkenOverlayPanel(pass, left - 4.0f, textTop - 4.0f, right + 4.0f, bottom + 4.0f);
    pass.Alpha(0.9f);
    DrawPixelDigits(pass, ShowTimeText(frame.nowMs) + " / " + ShowTimeText(kShowEndMs), left,
                    textTop, cell);
    if (frame.routine >= 0) {
        const int next = frame.routine + 1;
        const float routineLeft = xAt(static_cast<float>(SceneStartTimes[frame.routine]));
        const float routineRight =
            xAt(static_cast<float>(next < kSceneRoutineCount ? SceneStartTimes[next] : kShowEndMs));
        const std::string number = std::to_string(frame.routine);
        // Over its part of the bar, kept clear of the time at the left.
        const float numberLeft =
            std::max((routineLeft + routineRight - PixelDigitsWidth(number, cell)) / 2.0f,
                     left + PixelDigitsWidth("0:00 / 0:00  ", cell));
        DrawPixelDigits(pass, number, numberLeft, textTop, cell);
        pass.Alpha(0.35f);
        pass.Quad(routineLeft, top, routineRight, bottom);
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
