// A GL 1.x context for tests: one hidden window per test program (made on first use through the
// platform layer, exactly as the show makes its own) and, per test, an off-screen target of the
// requested size that is bound while the test runs. Pixels read back as RGB.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"

// Creates the window and context once; false when no display can be reached.
inline bool EnsureGLContext() {
    static const bool ready = [] {
        return platform::InitVideo() &&
               platform::CreateGLWindow("gl test", 64, 64, platform::WindowFrame::None) &&
               platform::CreateGLContext() && platform::MakeGLContextCurrent();
    }();
    return ready;
}

class GLTest : public ::testing::Test {
  protected:
    // The size of the off-screen target each test draws into.
    virtual int TargetWidth() const { return 64; }
    virtual int TargetHeight() const { return 64; }

    void SetUp() override {
        ASSERT_TRUE(EnsureGLContext()) << "no GL context (is DISPLAY set? ./test runs Xvfb)";
        target_ = std::make_unique<platform::OffscreenTarget>();
        ASSERT_TRUE(target_->Create(TargetWidth(), TargetHeight()));
        glViewport(0, 0, TargetWidth(), TargetHeight());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void TearDown() override {
        target_.reset();
        // Leave a clean state for the next test, whatever this one enabled.
        for (GLenum cap :
             {GL_TEXTURE_2D, GL_LIGHTING, GL_BLEND, GL_DEPTH_TEST, GL_LIGHT0, GL_NORMALIZE}) {
            glDisable(cap);
        }
        glColor4f(1, 1, 1, 1);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // The pixel at (x, y), y counted from the bottom (GL window coordinates).
    std::array<int, 3> PixelAt(int x, int y) const {
        std::uint8_t rgb[3] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

    // The whole target as RGB rows, top row first.
    std::vector<std::uint8_t> ReadAll() const {
        std::vector<std::uint8_t> pixels;
        target_->ReadPixels(pixels);
        return pixels;
    }

  private:
    std::unique_ptr<platform::OffscreenTarget> target_;
};
