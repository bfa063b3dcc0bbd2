// Vec3: a point, a direction or per-axis scale factors, three single-precision floats.
// A plain value with no invariant; every operation works in single precision and the named
// operations are the only arithmetic the animation code uses on vectors.
#pragma once

struct Vec3 {
    float x;
    float y;
    float z;

    void Set(float newX, float newY, float newZ);
    Vec3 Add(const Vec3& b) const;
    Vec3 Subtract(const Vec3& b) const;  // this − b
    Vec3 Scale(float s) const;
    float Dot(const Vec3& b) const;  // summed x, then y, then z
    // b × this: the argument stands on the left, so (1,0,0).Cross((0,1,0)) is (0,0,−1).
    Vec3 Cross(const Vec3& b) const;
    // Divides by the length; a zero vector stays zero (never NaN).
    void Normalize();
};
