// Timed flashes, masked titles and beat flashes over the letterboxed band.
#include "demo/overlays.h"

#include <GL/gl.h>

#include <cmath>

#include "demo/content.h"
#include "demo/demo_state.h"
#include "demo/pass_2d.h"

namespace {

constexpr float kBeatFlashAlpha = 0.6f;

}  // namespace

float TimedFlashAlpha(float nowMs, std::int32_t centreMs) {
    const float centre = static_cast<float>(centreMs);
    if (!(centre - kFlashHalfMs < nowMs && nowMs < centre + kFlashHalfMs)) return -1.0f;
    return (kFlashHalfMs - std::fabs(nowMs - centre)) / kFlashHalfMs;
}

float TitleAlpha(float nowMs, std::int32_t centreMs) {
    const float centre = static_cast<float>(centreMs);
    if (!(centre - kTitleHalfMs < nowMs && nowMs < centre + kTitleHalfMs)) return -1.0f;
    // Above 1 within a second of the centre; GL clamps it, so the picture holds full strength.
    return (kTitleHalfMs - std::fabs(nowMs - centre)) / kTitleFadeMs;
}

void DrawTimedFlashes(float nowMs) {
    const float width = static_cast<float>(Demo.Surface.width);
    const float height = static_cast<float>(Demo.Surface.height);
    for (int i = kFlashCount - 1; i >= 0; --i) {
        const float alpha = TimedFlashAlpha(nowMs, FlashCentreTimes[i]);
        if (alpha < 0.0f) continue;
        Pass2D pass("timed flash");
        // GL_DST_ALPHA is 1 without an alpha channel: white is added.
        pass.Blend(GL_SRC_ALPHA, GL_DST_ALPHA);
        pass.Alpha(alpha);
        pass.Quad(0.0f, 0.0f, width, height);
    }
}

void DrawTitles(float nowMs) {
    for (int i = kTitleCount - 1; i >= 0; --i) {
        const float alpha = TitleAlpha(nowMs, TitleCentreTimes[i]);
        if (alpha < 0.0f) continue;
        const TitleRect& rect = Demo.TitleRects[i];
        const float x1 = static_cast<float>(rect.x1), y1 = static_cast<float>(rect.y1);
        const float x2 = static_cast<float>(rect.x2), y2 = static_cast<float>(rect.y2);
        Pass2D pass("title");
        // The mask multiplies the frame at full strength (white) for the whole time the title
        // shows; the picture is added over it.
        pass.UseTexture(TitleMasks[i]);
        pass.Blend(GL_DST_COLOR, GL_ZERO);
        pass.Quad(x1, y1, x2, y2);
        pass.UseTexture(TitlePictures[i]);
        pass.Blend(GL_SRC_ALPHA, GL_ONE);
        pass.Alpha(alpha);
        pass.Quad(x1, y1, x2, y2);
    }
}

void UpdateBeatFlashes(float nowMs, float stepMs) {
    for (int j = 0; j < kBeatWindowCount; ++j) {
        if (!(BeatWindows[j].afterMs < nowMs && nowMs < BeatWindows[j].beforeMs)) continue;
        const float accumulated = Demo.BeatAccumulators[j] + stepMs;
        if (accumulated > kBeatPeriodMs) {
            // The step that crosses the period is dropped, not carried into the next beat.
            Demo.BeatAccumulators[j] = 0.0f;
            Demo.BeatFlash.Trigger();
        } else {
            Demo.BeatAccumulators[j] = accumulated;
        }
        return;
    }
}

void Flash::Trigger() { alpha = kBeatFlashAlpha; }

void Flash::Decay(float decay) {
    alpha -= decay;
    if (alpha < 0.0f) alpha = 0.0f;
}

void Flash::Draw(std::uint32_t width, std::uint32_t height) const {
    // The pass is the frame's last: it leaves the state the next frame's routine starts in, so it
    // runs on every frame. Its quad, added at alpha 0, would leave every pixel as it was, but a
    // software renderer still blends each one: a frame-sized quad for nothing on most frames.
    Pass2D pass("beat flash");
    pass.Blend(GL_SRC_ALPHA, GL_ONE);
    pass.Alpha(alpha);
    if (alpha <= 0.0f) return;
    glBegin(GL_QUADS);
    glVertex2d(0.0, 0.0);
    glVertex2d(width, 0.0);
    glVertex2d(width, height);
    glVertex2d(0.0, height);
    glEnd();
}
