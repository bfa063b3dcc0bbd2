// Quaternion arithmetic in single precision; sin, cos and acos are the double-precision
// functions called with the single-precision argument.
#include "anim/quat.h"

#include <algorithm>
#include <cmath>

Quat Quat::Add(const Quat& b) const { return Quat{x + b.x, y + b.y, z + b.z, w + b.w}; }

Quat Quat::Subtract(const Quat& b) const { return Quat{x - b.x, y - b.y, z - b.z, w - b.w}; }

Quat Quat::Scale(float s) const { return Quat{x * s, y * s, z * s, w * s}; }

float Quat::Length() const {
    const Vec3 v = Vector();
    return std::sqrt(v.Dot(v) + w * w);
}

void Quat::Normalize() {
    const float length = Length();
    if (length == 0.0f) {
        return;
    }
    const float reciprocal = 1.0f / length;
    x *= reciprocal;
    y *= reciprocal;
    z *= reciprocal;
    w *= reciprocal;
}

void Quat::FromAxisAngle(float axisX, float axisY, float axisZ, float angleRad) {
    const float halfAngle = 0.5f * angleRad;
    const float s = static_cast<float>(std::sin(static_cast<double>(halfAngle)));
    const Vec3 v = Vec3{axisX, axisY, axisZ}.Scale(s);
    x = v.x;
    y = v.y;
    z = v.z;
    w = static_cast<float>(std::cos(static_cast<double>(halfAngle)));
    Normalize();
}

void Quat::ToAxisAngle(Vec3& axis, float& angleRad) const {
    // Rounding can push w of a unit quaternion just past ±1, where acos has no real value.
    const double clampedW = std::clamp(static_cast<double>(w), -1.0, 1.0);
    const double angle = 2.0 * std::acos(clampedW);
    angleRad = static_cast<float>(angle);
    const double s = std::sin(angle * 0.5);
    axis = Vector();
    if (s != 0.0) {
        axis = axis.Scale(static_cast<float>(1.0 / s));
    }
    axis.Normalize();
}

Quat Quat::Multiply(const Quat& b) const {
    const Vec3 p = Vector().Scale(b.w);
    const Vec3 q = b.Vector().Scale(w);
    const Vec3 k = Vector().Cross(b.Vector());  // b.v × this.v
    const Vec3 v = k.Add(q.Add(p));
    return Quat{v.x, v.y, v.z, w * b.w - Vector().Dot(b.Vector())};
}
