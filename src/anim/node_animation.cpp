// Multiplies evaluated key tracks onto the current OpenGL matrix: translation, then rotation
// (axis and angle, degrees at the GL call), then scaling.
#include "anim/node_animation.h"

#include <GL/gl.h>

namespace {
// Single-precision π, as used for every radians-to-degrees conversion in the show.
constexpr float kPi = 3.1415927f;
}  // namespace

void KeyTrack::Apply(std::uint32_t time, unsigned mask) const {
    if (count() == 0) {
        return;
    }
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{};
    Evaluate(time, (mask & 1u) != 0 ? &position : nullptr, (mask & 2u) != 0 ? &rotation : nullptr,
             (mask & 4u) != 0 ? &scale : nullptr);
    if ((mask & 1u) != 0) {
        glTranslatef(position.x, position.y, position.z);
    }
    if ((mask & 2u) != 0) {
        Vec3 axis{};
        float angleRad = 0.0f;
        rotation.ToAxisAngle(axis, angleRad);
        glRotatef(angleRad * 180.0f / kPi, axis.x, axis.y, axis.z);
    }
    if ((mask & 4u) != 0) {
        glScalef(scale.x, scale.y, scale.z);
    }
}

void NodeAnimation::Apply(float sceneMs) const {
    const std::uint32_t time = TruncateMs(sceneMs);
    if (positionTrack) {
        positionTrack->Apply(time, 1);
    }
    if (rotationTrack) {
        rotationTrack->Apply(time, 2);
    }
    if (scaleTrack) {
        scaleTrack->Apply(time, 4);
    }
}
