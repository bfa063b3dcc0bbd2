// Vec3 and Quat arithmetic: argument orders, normalisation guards and the documented values.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/quat.h"
#include "anim/vec3.h"

namespace {

// Checks vector and quaternion results component by component against worked values. ExpectVec and
// ExpectQuat do the comparing, with a tolerance that a call can set to 0 where the floats come out
// exact or widen where rounded inputs go through trigonometry. Objects that a call must fill start
// as 9s, so a component left unwritten fails the comparison. The product tests use pairs whose two
// orders differ, which pins down the side the argument goes on.
constexpr float kHalfPi = 1.57079637f;
const float kRootHalf = std::sqrt(0.5f);

void ExpectVec(const Vec3& v, float x, float y, float z, float tolerance = 1e-6f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

void ExpectQuat(const Quat& q, float x, float y, float z, float w, float tolerance = 1e-6f) {
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
    EXPECT_NEAR(q.w, w, tolerance);
}

TEST(Vec3Test, CrossPutsTheArgumentOnTheLeft) {
    // This is y × x, so it gives -z; the usual x × y would give +z. The next check swaps the two
    // and expects the opposite sign.
    ExpectVec(Vec3{1, 0, 0}.Cross(Vec3{0, 1, 0}), 0, 0, -1);
    ExpectVec(Vec3{0, 1, 0}.Cross(Vec3{1, 0, 0}), 0, 0, 1);
    ExpectVec(Vec3{2, 3, 4}.Cross(Vec3{5, 6, 7}), 3, -6, 3);  // (5,6,7) × (2,3,4)
}

TEST(Vec3Test, SubtractTakesTheArgumentAway) {
    ExpectVec(Vec3{5, 5, 5}.Subtract(Vec3{1, 2, 3}), 4, 3, 2);
}

TEST(Vec3Test, AddScaleDotSet) {
    ExpectVec(Vec3{1, 2, 3}.Add(Vec3{10, 20, 30}), 11, 22, 33);
    ExpectVec(Vec3{1, -2, 3}.Scale(-2), -2, 4, -6);
    EXPECT_EQ((Vec3{1, 2, 3}.Dot(Vec3{4, -5, 6})), 12.0f);
    Vec3 v{9, 9, 9};
    v.Set(1, 2, 3);
    ExpectVec(v, 1, 2, 3, 0);
}

// The zero vector is the guarded case: dividing by its length would be 0/0 and give NaN. For (3,
// 0, 4) the length is 5, hence (0.6, 0, 0.8).
TEST(Vec3Test, NormalizeDividesByLengthAndKeepsZero) {
    struct Case {
        Vec3 in;
        Vec3 out;
    };
    const Case cases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0, -2, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        Vec3 v = c.in;
        v.Normalize();
        EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z));
        ExpectVec(v, c.out.x, c.out.y, c.out.z);
    }
}

TEST(QuatTest, ComponentWiseArithmetic) {
    const Quat a{1, 2, 3, 4};
    const Quat b{10, 20, 30, 40};
    ExpectQuat(a.Add(b), 11, 22, 33, 44, 0);
    ExpectQuat(b.Subtract(a), 9, 18, 27, 36, 0);
    ExpectQuat(a.Scale(0.5f), 0.5f, 1, 1.5f, 2, 0);
    // The root of 1 + 4 + 4 + 16 is 5, so w counts towards the length as well.
    EXPECT_FLOAT_EQ((Quat{1, 2, 2, 4}.Length()), 5.0f);
}

TEST(QuatTest, NormalizeKeepsZeroAndScalesToUnit) {
    Quat zero{0, 0, 0, 0};
    zero.Normalize();
    ExpectQuat(zero, 0, 0, 0, 0, 0);
    Quat q{0, 0, 0, 2};
    q.Normalize();
    ExpectQuat(q, 0, 0, 0, 1, 0);
}

TEST(QuatTest, FromAxisAngle) {
    struct Case {
        const char* name;
        Vec3 axis;
        float angleRad;
        Quat expected;
    };
    const Case cases[] = {
        {"quarter turn about z", {0, 0, 1}, kHalfPi, {0, 0, 0.70710677f, 0.70710677f}},
        // The axis is not normalised first, so its length changes the effective angle.
        {"non-unit axis", {0, 0, 2}, 1.0f, {0, 0, 0.7376767f, 0.6751540f}},
        {"negative angle", {1, 0, 0}, -kHalfPi, {-0.70710677f, 0, 0, 0.70710677f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quat q{9, 9, 9, 9};
        // The result is made unit after the axis goes in. For axis (0, 0, 2) and angle 1, z is
        // 2·sin(0.5) = 0.9589 and w is cos(0.5) = 0.8776; dividing by their length 1.2998 gives
        // 0.7377 and 0.6752.
        q.FromAxisAngle(c.axis.x, c.axis.y, c.axis.z, c.angleRad);
        ExpectQuat(q, c.expected.x, c.expected.y, c.expected.z, c.expected.w);
    }
}

TEST(QuatTest, ToAxisAngle) {
    struct Case {
        const char* name;
        Quat q;
        Vec3 axis;
        float angleRad;
    };
    const Case cases[] = {
        {"identity", {0, 0, 0, 1}, {0, 0, 0}, 0.0f},
        {"quarter turn about z", {0, 0, 0.70710677f, 0.70710677f}, {0, 0, 1}, kHalfPi},
        {"from a non-unit axis", {0, 0, 0.7376767f, 0.6751540f}, {0, 0, 1}, 1.65925f},
        // w just beyond 1 from rounding: clamped, so the angle is 0 and not NaN.
        {"w above one", {0, 0, 0, 1.0000001f}, {0, 0, 0}, 0.0f},
        {"w below minus one", {0, 0, 0, -1.0000001f}, {0, 0, 0}, 6.2831855f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 axis{9, 9, 9};
        float angle = 9.0f;
        // The angle is 2·acos(w), so w = -1 gives a full turn of 2π, while the axis stays zero
        // because the vector part has no direction.
        c.q.ToAxisAngle(axis, angle);
        EXPECT_FALSE(std::isnan(angle));
        EXPECT_NEAR(angle, c.angleRad, 1e-4f);
        ExpectVec(axis, c.axis.x, c.axis.y, c.axis.z, 1e-5f);
    }
}

TEST(QuatTest, MultiplyPutsTheArgumentOnTheLeft) {
    const float s = kRootHalf;
    const Quat aboutZ{0, 0, s, s};
    const Quat aboutX{s, 0, 0, s};
    // aboutX ⊗ aboutZ: first the turn about z, then the one about x.
    ExpectQuat(aboutZ.Multiply(aboutX), 0.5f, -0.5f, 0.5f, 0.5f, 1e-6f);
    // Swapping the factors flips only the sign of y, the cross product term, so this pair tells
    // the two orders apart.
    ExpectQuat(aboutX.Multiply(aboutZ), 0.5f, 0.5f, 0.5f, 0.5f, 1e-6f);
}

// Turns about one axis commute, so this checks that angles add up (0.3 + 0.5 = 0.8) and says
// nothing about order.
TEST(QuatTest, MultiplyComposesAnglesAboutOneAxis) {
    Quat a{};
    a.FromAxisAngle(0, 1, 0, 0.3f);
    Quat b{};
    b.FromAxisAngle(0, 1, 0, 0.5f);
    Quat sum{};
    sum.FromAxisAngle(0, 1, 0, 0.8f);
    const Quat product = a.Multiply(b);
    ExpectQuat(product, sum.x, sum.y, sum.z, sum.w, 1e-6f);
}

}  // namespace
