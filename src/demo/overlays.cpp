// Timed flashes, masked titles and beat flashes over the letterboxed band.
#include "demo/overlays.h"

#include <GL/gl.h>

#include <cmath>

#include "demo/content.h"
#include "demo/demo_state.h"
#include "demo/timeline.h"

namespace {

constexpr float kBeatFlashAlpha = 0.6f;

void BandQuad(float x1, float y1, float x2, float y2, bool textured) {
    glBegin(GL_QUADS);
    if (textured) glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x1, y1);
    if (textured) glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x2, y1);
    if (textured) glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x2, y2);
    if (textured) glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x1, y2);
    glEnd();
}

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
    const float width = static_cast<float>(static_cast<std::uint32_t>(Demo.DisplayMode.width));
    const float height = static_cast<float>(static_cast<std::uint32_t>(Demo.DisplayMode.height));
    for (int i = kFlashCount - 1; i >= 0; --i) {
        const float alpha = TimedFlashAlpha(nowMs, FlashCentreTimes[i]);
        if (alpha < 0.0f) continue;
        SetViewport2D();
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        // The framebuffer has no alpha channel, so GL_DST_ALPHA is 1: white is added.
        glBlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        BandQuad(0.0f, 0.0f, width, height, false);
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void DrawTitles(float nowMs) {
    for (int i = kTitleCount - 1; i >= 0; --i) {
        const float alpha = TitleAlpha(nowMs, TitleCentreTimes[i]);
        if (alpha < 0.0f) continue;
        const TitleRect& rect = Demo.TitleRects[i];
        const float x1 = static_cast<float>(rect.x1), y1 = static_cast<float>(rect.y1);
        const float x2 = static_cast<float>(rect.x2), y2 = static_cast<float>(rect.y2);
        SetViewport2D();
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        // The mask multiplies the frame at full strength for the whole time the title shows.
        TitleMasks[i].Bind();
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        BandQuad(x1, y1, x2, y2, true);
        TitlePictures[i].Bind();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        BandQuad(x1, y1, x2, y2, true);
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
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

void Flash::Draw(std::uint32_t width, std::uint32_t height, float decay) {
    alpha -= decay;
    if (alpha < 0.0f) alpha = 0.0f;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glBegin(GL_QUADS);
    glVertex2d(0.0, 0.0);
    glVertex2d(width, 0.0);
    glVertex2d(width, height);
    glVertex2d(0.0, height);
    glEnd();
}
