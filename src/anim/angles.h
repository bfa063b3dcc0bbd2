// π and the conversion from radians to degrees, in the single precision of the show's
// arithmetic: angles are radians inside the quaternion code and degrees at every GL call.
#pragma once

// Single-precision π: the float nearest to π.
constexpr float kPi = 3.1415927f;

// The product with 180 is formed before the division by π, in the precision of the argument;
// the double form divides by the single-precision π widened to double.
constexpr float DegreesFromRadians(float angleRad) { return angleRad * 180.0f / kPi; }
constexpr double DegreesFromRadians(double angleRad) {
    return angleRad * 180.0 / static_cast<double>(kPi);
}
