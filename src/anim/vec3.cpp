// Vec3 arithmetic in single precision; each result component is rounded to a 32-bit float.
#include "anim/vec3.h"

#include <cmath>

void Vec3::Set(float newX, float newY, float newZ) {
    x = newX;
    y = newY;
    z = newZ;
}

Vec3 Vec3::Add(const Vec3& b) const { return Vec3{x + b.x, y + b.y, z + b.z}; }

Vec3 Vec3::Subtract(const Vec3& b) const { return Vec3{x - b.x, y - b.y, z - b.z}; }

Vec3 Vec3::Scale(float s) const { return Vec3{x * s, y * s, z * s}; }

float Vec3::Dot(const Vec3& b) const { return x * b.x + y * b.y + z * b.z; }

// The product is b × this, argument on the left: (1, 0, 0).Cross((0, 1, 0)) gives (0, 0, −1).
// Quat::Multiply relies on this order.
Vec3 Vec3::Cross(const Vec3& b) const {
    return Vec3{b.y * z - b.z * y, b.z * x - b.x * z, b.x * y - b.y * x};
}

void Vec3::Normalize() {
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero vector stays zero instead of becoming NaN; CameraView::LookAt passes one when the
    // target is straight above or below the eye.
    if (length == 0.0f) {
        return;
    }
    x /= length;
    y /= length;
    z /= length;
}
