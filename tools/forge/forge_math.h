// The forge builds its content with the show's own Vec3 and Quat (src/anim), so what it computes
// is what the show will see. Their methods put the argument first: a.Cross(b) is b × a, and
// r.Multiply(p) is p ⊗ r, written p * r. The helpers below are the forge's own; each keeps the
// arithmetic that made the data the forge writes, so none of its bytes move.
#pragma once

#include <cmath>

#include "anim/angles.h"
#include "anim/quat.h"
#include "anim/vec3.h"

namespace forge::scenery {

inline float Length(const Vec3& a) { return std::sqrt(a.Dot(a)); }
// Multiplies by the reciprocal of the length (Vec3::Normalize divides by it, which can round
// the other way); a zero vector stays zero.
inline Vec3 Normalized(const Vec3& a) {
    const float len = Length(a);
    return len == 0.0f ? a : a * (1.0f / len);
}
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

inline constexpr Quat kNoTurn{0.0f, 0.0f, 0.0f, 1.0f};

// (u·sin(θ/2), cos(θ/2)) with u the axis made unit first: turns by θ about the axis like
// glRotatef(θ, axis), whatever the axis's length (Quat::FromAxisAngle leaves the axis as given).
inline Quat AxisAngle(const Vec3& axis, float angleRad) {
    const Vec3 u = Normalized(axis);
    const float s = std::sin(0.5f * angleRad);
    return {u.x * s, u.y * s, u.z * s, std::cos(0.5f * angleRad)};
}
inline Quat Conjugate(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }
inline Quat Normalized(Quat q) {
    q.Normalize();
    return q;
}
inline Vec3 Rotate(const Quat& q, const Vec3& v) {
    return (q * Quat{v.x, v.y, v.z, 0.0f} * Conjugate(q)).Vector();
}

// Axis-aligned box, used for keep-out volumes that cameras must not enter.
struct Box {
    Vec3 min, max;
    bool Contains(const Vec3& p, float margin) const {
        return p.x > min.x - margin && p.x < max.x + margin && p.y > min.y - margin &&
               p.y < max.y + margin && p.z > min.z - margin && p.z < max.z + margin;
    }
};

}  // namespace forge::scenery
