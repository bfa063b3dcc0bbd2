// Key tracks, node animations and cameras multiplied onto the GL modelview matrix, compared
// with the matrix that the intended sequence of GL calls builds.
#include <array>
#include <cmath>

#include "anim/camera_route.h"
#include "anim/node_animation.h"
#include "gl_fixture.h"

namespace {

using Matrix = std::array<float, 16>;

// GL returns the matrix column by column, so elements 12, 13 and 14 hold the x, y and z
// translation that later tests read directly.
Matrix Modelview() {
    Matrix m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

// Allows 1e-5 per element, because quaternion and glRotatef arithmetic round differently; a
// failure prints the element's index.
void ExpectNear(const Matrix& actual, const Matrix& expected) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << i;
}

// Builds a track with a single key at time 0; a null pointer leaves that component out of the key.
std::unique_ptr<KeyTrack> OneKeyTrack(const Vec3* position, const Quat* rotation,
                                      const Vec3* scale) {
    auto track = std::make_unique<KeyTrack>();
    track->InsertKeys(0, 1);
    track->SetKey(0, 0, position, rotation, scale);
    return track;
}

class AnimationApplyTest : public GLTest {};

TEST_F(AnimationApplyTest, NodeAnimationIsTranslateRotateScaleInThatOrder) {
    const Vec3 position{1, 2, 3};
    Quat rotation{};
    // The angle is in radians here, a quarter turn, while the glRotatef call below takes 90
    // degrees.
    rotation.FromAxisAngle(0, 0, 1, 1.57079637f);
    const Vec3 scale{2, 3, 4};
    NodeAnimation animation;
    animation.positionTrack = OneKeyTrack(&position, nullptr, nullptr);
    animation.rotationTrack = OneKeyTrack(nullptr, &rotation, nullptr);
    animation.scaleTrack = OneKeyTrack(nullptr, nullptr, &scale);
    animation.Apply(5.0f);
    const Matrix applied = Modelview();

    // Each GL call multiplies on the right, so a vertex is scaled first and translated last: (1,
    // 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (1, 4, 3). Another order would give another
    // matrix.
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    glRotatef(90, 0, 0, 1);
    glScalef(2, 3, 4);
    ExpectNear(applied, Modelview());
}

TEST_F(AnimationApplyTest, AbsentTracksApplyNothing) {
    const Vec3 position{1, 2, 3};
    NodeAnimation animation;
    animation.positionTrack = OneKeyTrack(&position, nullptr, nullptr);
    animation.rotationTrack = std::make_unique<KeyTrack>();  // present but empty: nothing
    animation.Apply(0.0f);
    const Matrix applied = Modelview();
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    ExpectNear(applied, Modelview());
}

TEST_F(AnimationApplyTest, IdentityRotationLeavesTheMatrix) {
    const Quat identity{0, 0, 0, 1};
    // Starting from a matrix other than identity shows a rotation that replaces the matrix instead
    // of multiplying onto it.
    glTranslatef(0.5f, 0, 0);
    const Matrix before = Modelview();
    // Mask 2 selects the rotation alone, as 4 selects the scale in the next test.
    OneKeyTrack(nullptr, &identity, nullptr)->Apply(0, 2);
    EXPECT_EQ(Modelview(), before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(AnimationApplyTest, MaskSelectsTheComponents) {
    const Vec3 position{1, 2, 3};
    const Vec3 scale{5, 5, 5};
    const auto track = OneKeyTrack(&position, nullptr, &scale);
    track->Apply(0, 4);
    const Matrix scaledOnly = Modelview();
    glLoadIdentity();
    glScalef(5, 5, 5);
    ExpectNear(scaledOnly, Modelview());
}

TEST_F(AnimationApplyTest, SceneTimeIsTruncatedToWholeMilliseconds) {
    KeyTrack track;
    track.InsertKeys(0, 2);
    const Vec3 a{0, 0, 0};
    const Vec3 b{1000, 0, 0};
    track.SetKey(0, 0, &a, nullptr, nullptr);
    track.SetKey(1, 2000, &b, nullptr, nullptr);
    NodeAnimation animation;
    animation.positionTrack = std::make_unique<KeyTrack>(track);
    animation.Apply(1999.9f);
    const Matrix at19999 = Modelview();
    // Apply multiplies onto the current matrix, so without this reset the second translation would
    // add to the first.
    glLoadIdentity();
    animation.Apply(1999.0f);
    EXPECT_EQ(at19999, Modelview());
    // 1999 of 2000 ms along the way to 1000 gives 999.5; untruncated, 1999.9 would give 999.95.
    EXPECT_FLOAT_EQ(at19999[12], 999.5f);
}

TEST_F(AnimationApplyTest, CameraViewIsRollPitchYawThenTheEyeTranslation) {
    CameraView view;
    view.eye = Vec3{1, 2, 3};
    view.yaw = 30;
    view.pitch = -20;
    view.ApplyView();
    const Matrix applied = Modelview();
    glLoadIdentity();
    // Roll keeps its default and adds no call here. The eye is negated because the view moves the
    // world opposite to the camera.
    glRotatef(-20, 1, 0, 0);
    glRotatef(30, 0, 1, 0);
    glTranslatef(-1, -2, -3);
    ExpectNear(applied, Modelview());
}

TEST_F(AnimationApplyTest, PlaceAppliesTheCameraThatStartedMostRecently) {
    CameraSet set;
    set.cameras.resize(3);
    set.startTimes = {0, 5000, 12000};
    for (int i = 0; i < 3; ++i) {
        const Vec3 eye{static_cast<float>(i + 1), 0, 0};
        const Vec3 target{static_cast<float>(i + 1), 0, -10};  // straight ahead: no rotation
        set.cameras[i].eyeTrack.InsertKeys(0, 1);
        set.cameras[i].eyeTrack.SetKey(0, 0, &eye, nullptr, nullptr);
        set.cameras[i].targetTrack.InsertKeys(0, 1);
        set.cameras[i].targetTrack.SetKey(0, 0, &target, nullptr, nullptr);
    }
    struct Case {
        float sceneMs;
        float translationX;  // −eye.x of the camera applied; 0 when none
    };
    // A camera takes over only after its start time has passed: 12000 still shows the second
    // camera, 12001 the third, and 0 none at all, which leaves the matrix untouched.
    const Case cases[] = {{6000, -2}, {12001, -3}, {12000, -2}, {0, 0}, {1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sceneMs);
        glLoadIdentity();
        set.Place(c.sceneMs);
        const Matrix m = Modelview();
        EXPECT_FLOAT_EQ(m[12], c.translationX);
        EXPECT_FLOAT_EQ(m[0], 1.0f);
    }
}

}  // namespace
