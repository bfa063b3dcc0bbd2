// Quat: a rotation quaternion (x, y, z) + w, w the scalar part, single precision. Angles are
// radians here; degrees appear only where an angle is handed to OpenGL.
// A plain value: it has unit length only after Normalize, FromAxisAngle or a track evaluation.
#pragma once

#include "anim/vec3.h"

struct Quat {
    float x;
    float y;
    float z;
    float w;

    Quat Add(const Quat& b) const;
    Quat Subtract(const Quat& b) const;  // this − b
    Quat Scale(float s) const;
    float Length() const;
    // Multiplies by the single-precision reciprocal of the length; zero stays zero.
    void Normalize();
    // In place: (axis·sin(θ/2), cos(θ/2)) normalised. The axis is not normalised first, so an
    // axis that is not of unit length changes the effective angle.
    void FromAxisAngle(float axisX, float axisY, float axisZ, float angleRad);
    // Angle in [0, 2π] and a unit axis; the identity gives angle 0 and axis (0, 0, 0).
    void ToAxisAngle(Vec3& axis, float& angleRad) const;
    // The Hamilton product b ⊗ this, argument on the left: rotate by this, then by b.
    Quat Multiply(const Quat& b) const;

    Vec3 Vector() const { return Vec3{x, y, z}; }
};

// p * r is the Hamilton product p ⊗ r in the usual order, r.Multiply(p): turn by r, then by p.
inline Quat operator*(const Quat& p, const Quat& r) { return r.Multiply(p); }
