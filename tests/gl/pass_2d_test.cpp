// The 2D passes' GL state: what a pass sets up whatever was left before it, what it leaves, the
// state a whole frame's overlays leave for the next routine, and the GL errors named at a pass's
// ends.
#include <GL/gl.h>

#include <array>
#include <string>

#include "demo/demo_state.h"
#include "demo/overlays.h"
#include "demo/pass_2d.h"
#include "demo/timeline.h"
#include "gl_fixture.h"
#include "support/warning_catcher.h"

namespace {

// A snapshot of the GL state the 2D passes are held to, read back from GL itself by ReadState. The
// tests take one inside a pass or after drawing and compare it field by field, while the
// projection is compared separately through Projection().
struct GLStateSeen {
    bool lighting, texturing, blending, depthTest;
    std::array<float, 4> colour;
    GLint blendSource, blendDestination;
};

GLStateSeen ReadState() {
    GLStateSeen seen{};
    seen.lighting = glIsEnabled(GL_LIGHTING);
    seen.texturing = glIsEnabled(GL_TEXTURE_2D);
    seen.blending = glIsEnabled(GL_BLEND);
    seen.depthTest = glIsEnabled(GL_DEPTH_TEST);
    glGetFloatv(GL_CURRENT_COLOR, seen.colour.data());
    // The blend factors can be read while GL_BLEND is off, so a test can still see the last
    // function set after a pass has turned blending off.
    glGetIntegerv(GL_BLEND_SRC, &seen.blendSource);
    glGetIntegerv(GL_BLEND_DST, &seen.blendDestination);
    return seen;
}

void SetCap(GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); }

// glGetError returns one flag and clears it, and several may be set, so it is called until it
// reports none. The bound of 8 ends the loop even if errors keep coming back.
void DrainGLErrors() {
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

class Pass2DTest : public GLTest {
  protected:
    int TargetWidth() const override { return 320; }
    int TargetHeight() const override { return 240; }
    void SetUp() override {
        GLTest::SetUp();
        ResetDemoState();
        // The same 320 by 240 as the target above, so the two sizes must be changed together.
        Demo.DisplayMode = platform::VideoMode{320, 240, 32, 60};
        ComputeScreenScale();
        // Last, so that an error raised during set-up is not counted by the tests that expect an
        // exact number of warnings.
        DrainGLErrors();
    }
    void TearDown() override {
        ResetDemoState();
        GLTest::TearDown();
    }

    // The projection SetViewport2D sets, to compare a pass's with.
    static std::array<float, 16> Projection2D() {
        // This replaces the current projection, so the tests take their reference before the loop
        // that sets up the cases.
        SetViewport2D();
        return Projection();
    }
    static std::array<float, 16> Projection() {
        std::array<float, 16> m{};
        glGetFloatv(GL_PROJECTION_MATRIX, m.data());
        return m;
    }
};

const std::array<float, 4> kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// What a pass leaves: lighting on, blending, texturing and depth test off, colour white.
void ExpectBaseState(const GLStateSeen& seen, const std::string& label) {
    EXPECT_TRUE(seen.lighting) << label;
    EXPECT_FALSE(seen.texturing) << label;
    EXPECT_FALSE(seen.blending) << label;
    EXPECT_FALSE(seen.depthTest) << label;
    EXPECT_EQ(seen.colour, kWhite) << label;
}

}  // namespace

TEST_F(Pass2DTest, APassSetsItsOwnStateWhateverWasLeftAndLeavesTheBaseState) {
    const std::array<float, 16> projection2D = Projection2D();
    // Between them the cases enter the pass with each of the four capabilities once on and once
    // off, so a pass that forgets to set one fails in at least one case.
    struct Case {
        const char* leftBefore;
        bool lighting, texturing, blending, depthTest;
        std::array<float, 4> colour;
        bool view3D;
    } cases[] = {
        {"a 3D routine", true, true, false, true, {0.2f, 0.3f, 0.4f, 0.5f}, true},
        {"a pass that restored nothing", false, false, true, false, {1, 1, 1, 0.3f}, false},
        {"the base state", true, false, false, false, kWhite, false},
    };
    for (const Case& c : cases) {
        // Only the first case starts from a foreign projection; the others keep the 2D one already
        // in place.
        if (c.view3D) SetViewport3D();
        SetCap(GL_LIGHTING, c.lighting);
        SetCap(GL_TEXTURE_2D, c.texturing);
        SetCap(GL_BLEND, c.blending);
        SetCap(GL_DEPTH_TEST, c.depthTest);
        glColor4fv(c.colour.data());
        {
            Pass2D pass("test");
            // Read before Blend and Alpha are called, so it shows what the constructor alone sets
            // up. Lighting is off here but on again once the pass has ended.
            const GLStateSeen inside = ReadState();
            EXPECT_FALSE(inside.lighting) << c.leftBefore;
            EXPECT_FALSE(inside.texturing) << c.leftBefore;
            EXPECT_FALSE(inside.blending) << c.leftBefore;
            EXPECT_FALSE(inside.depthTest) << c.leftBefore;
            EXPECT_EQ(inside.colour, kWhite) << c.leftBefore;
            EXPECT_EQ(Projection(), projection2D) << c.leftBefore;
            // Gives the end of the pass blending to turn off. The factors are checked again after
            // the scope closes, because ending a pass leaves the blend function alone.
            pass.Blend(GL_DST_COLOR, GL_ZERO);
            pass.Alpha(0.25f);
            EXPECT_TRUE(glIsEnabled(GL_BLEND)) << c.leftBefore;
        }
        const GLStateSeen after = ReadState();
        ExpectBaseState(after, c.leftBefore);
        EXPECT_EQ(after.blendSource, GL_DST_COLOR) << "the last blend function stays";
        EXPECT_EQ(after.blendDestination, GL_ZERO);
        EXPECT_EQ(Projection(), projection2D) << c.leftBefore;
    }
}

TEST_F(Pass2DTest, TheOverlaysOfAFrameLeaveTheStateTheNextRoutineStartsIn) {
    const std::array<float, 16> projection2D = Projection2D();
    // A frame in which no routine runs, so that only the overlays draw: none of them, a timed
    // flash, a title (without its pictures), the beat flash just triggered.
    struct Case {
        float nowMs;
        float beatFlashAlpha;
    } cases[] = {{5000.0f, 0.0f}, {10480.0f, 0.0f}, {15000.0f, 0.0f}, {45000.0f, 0.6f}};
    for (const Case& c : cases) {
        // Leaves a 3D projection, texturing and a half-transparent grey behind, all of which must
        // be gone after DrawFrame.
        SetViewport3D();
        glEnable(GL_TEXTURE_2D);
        glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
        Demo.BeatFlash.alpha = c.beatFlashAlpha;
        FrameState frame;
        frame.nowMs = c.nowMs;
        frame.stepMs = 16.0f;
        DrawFrame(frame);
        const GLStateSeen after = ReadState();
        ExpectBaseState(after, std::to_string(c.nowMs));
        // The same factors are expected in all four frames, including the one in which no overlay
        // draws.
        EXPECT_EQ(after.blendSource, GL_SRC_ALPHA) << c.nowMs;
        EXPECT_EQ(after.blendDestination, GL_ONE) << c.nowMs;
        EXPECT_EQ(Projection(), projection2D) << c.nowMs;
        // Drawing may read the flash but not fade it, even though the frame carries a step of 16
        // ms.
        EXPECT_EQ(Demo.BeatFlash.alpha, c.beatFlashAlpha) << "the draw changed the flash";
    }
}

TEST_F(Pass2DTest, GLErrorsAreNamedInOneWarningWithThePassAndWhen) {
    struct Case {
        const char* name;
        void (*provoke)();
        int errors;
        std::string reason;
    } cases[] = {
        {"no error", [] {}, 0, ""},
        {"bad capability", [] { glEnable(0x7FFF); }, 1, "GL_INVALID_ENUM before the pass"},
        {"negative size", [] { glLineWidth(-1.0f); }, 1, "GL_INVALID_VALUE before the pass"},
        {"matrix popped once too often", [] { glPopMatrix(); }, 1,
         "GL_STACK_UNDERFLOW before the pass"},
    };
    for (const Case& c : cases) {
        // A new catcher for each case, made before the error is provoked, so the count starts from
        // zero.
        WarningCatcher catcher;
        c.provoke();
        EXPECT_EQ(ReportGLErrors("title", "before the pass"), c.errors) << c.name;
        ASSERT_EQ(catcher.warnings.size(), c.errors > 0 ? 1u : 0u) << c.name;
        // Without an error there is no warning to index, so the empty reason of the first case is
        // never compared.
        if (c.errors == 0) continue;
        EXPECT_EQ(catcher.warnings[0].subsystem, "gl") << c.name;
        // The pass's name travels in the warning's file field, and the reason joins the error's
        // name to the moment given, as in "GL_INVALID_ENUM" and "before the pass".
        EXPECT_EQ(catcher.warnings[0].file, "title") << c.name;
        EXPECT_EQ(catcher.warnings[0].reason, c.reason) << c.name;
        // Reporting must also clear the flag, or the next case would count this error as its own.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name << ": flag left set";
    }
}

TEST_F(Pass2DTest, APassNamesAnErrorMadeInsideItOnlyInBuildsWithChecks) {
    WarningCatcher catcher;
    {
        Pass2D pass("timed flash");
        // An invalid capability sets the error flag while the pass is open; the closing brace then
        // ends the pass, which is where a build with checks reports it.
        glEnable(0x7FFF);
    }
    if (GLChecksEnabled()) {
        ASSERT_EQ(catcher.warnings.size(), 1u);
        EXPECT_EQ(catcher.warnings[0].file, "timed flash");
        EXPECT_EQ(catcher.warnings[0].reason, "GL_INVALID_ENUM at the end of the pass");
    } else {
        EXPECT_TRUE(catcher.warnings.empty()) << "checks are off in this build";
        // With checks off the pass must leave the flag for others to find. This call also clears
        // it.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM)) << "the flag was read";
    }
}
