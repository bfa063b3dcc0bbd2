// Multiplies evaluated key tracks onto the current OpenGL matrix: translation, then rotation
// (axis and angle, degrees at the GL call), then scaling.
#include "anim/node_animation.h"

#include <GL/gl.h>

#include "anim/angles.h"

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
        glRotatef(DegreesFromRadians(angleRad), axis.x, axis.y, axis.z);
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
