// Small vector and quaternion helpers for building content. The quaternion operations follow
// the show's own arithmetic (single precision, Hamilton product, glRotatef's sense of angles),
// so what the forge computes is what the show will see.
#pragma once

#include <cmath>

#include "anim/angles.h"

namespace forge::scenery {

struct V3 {
    float x = 0, y = 0, z = 0;
};

inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 operator*(float s, V3 a) { return a * s; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(V3 a) { return std::sqrt(Dot(a, a)); }
inline V3 Normalized(V3 a) {
    const float len = Length(a);
    return len == 0.0f ? a : a * (1.0f / len);
}
inline V3 Lerp(V3 a, V3 b, float t) { return a + (b - a) * t; }

// (x, y, z) vector part, w scalar part; (u·sin(θ/2), cos(θ/2)) turns by θ about u like
// glRotatef(θ, u).
struct Q4 {
    float x = 0, y = 0, z = 0, w = 1;
};

inline Q4 AxisAngle(V3 axis, float angleRad) {
    const V3 u = Normalized(axis);
    const float s = std::sin(0.5f * angleRad);
    return {u.x * s, u.y * s, u.z * s, std::cos(0.5f * angleRad)};
}
// p ⊗ r: first turn by r, then by p.
inline Q4 Mul(Q4 p, Q4 r) {
    const V3 pv{p.x, p.y, p.z}, rv{r.x, r.y, r.z};
    const V3 v = rv * p.w + pv * r.w + Cross(pv, rv);
    return {v.x, v.y, v.z, p.w * r.w - Dot(pv, rv)};
}
inline Q4 Conjugate(Q4 q) { return {-q.x, -q.y, -q.z, q.w}; }
inline float Dot(Q4 a, Q4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline Q4 Normalized(Q4 q) {
    const float len = std::sqrt(Dot(q, q));
    if (len == 0.0f) return q;
    const float r = 1.0f / len;
    return {q.x * r, q.y * r, q.z * r, q.w * r};
}
inline V3 Rotate(Q4 q, V3 v) {
    const Q4 p = Mul(Mul(q, {v.x, v.y, v.z, 0.0f}), Conjugate(q));
    return {p.x, p.y, p.z};
}

// Axis-aligned box, used for keep-out volumes that cameras must not enter.
struct Box {
    V3 min, max;
    bool Contains(V3 p, float margin) const {
        return p.x > min.x - margin && p.x < max.x + margin && p.y > min.y - margin &&
               p.y < max.y + margin && p.z > min.z - margin && p.z < max.z + margin;
    }
};

}  // namespace forge::scenery
