// Vec3: a point, a direction or per-axis scale factors, three single-precision floats, zero
// unless set. A plain value with no invariant; every operation works in single precision. The
// operators below are the same arithmetic as Add, Subtract and Scale, for code that reads
// better as a formula (the forge's geometry, the tests).
#pragma once

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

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

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return a.Add(b); }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return a.Subtract(b); }
inline Vec3 operator*(const Vec3& a, float s) { return a.Scale(s); }
inline Vec3 operator*(float s, const Vec3& a) { return a.Scale(s); }
