// Where things stand in the party place, in scene units (about 10 cm each; y up, the
// audience looks along −z towards the big screen). Shared by the hall, the routine scenes
// that play in front of the stage, and the camera routes.
#pragma once

#include "demo/show_timeline.h"
#include "forge_math.h"

namespace forge::scenery::layout {

// The big screen quad the show draws itself, facing +z (kBigScreen of the show's table).
constexpr float kScreenLeft = kBigScreen.left, kScreenRight = kBigScreen.right;
constexpr float kScreenBottom = kBigScreen.bottom, kScreenTop = kBigScreen.top,
                kScreenZ = kBigScreen.z;
inline Vec3 ScreenCentre() {
    return {0.5f * (kScreenLeft + kScreenRight), 0.5f * (kScreenBottom + kScreenTop), kScreenZ};
}

// Inside faces of the hall.
constexpr float kHallLeft = -95.0f, kHallRight = 90.0f;
constexpr float kHallBack = -92.0f, kHallFront = 120.0f;  // back: behind the stage
constexpr float kFloor = 0.0f, kCeiling = 62.0f;

// Stage under the screen.
constexpr float kStageLeft = -52.0f, kStageRight = 47.0f;
constexpr float kStageFront = -56.0f, kStageTop = 6.0f;

// Clear floor in front of the stage where the routines' own scenes play.
inline Vec3 ArenaCentre() { return {-2.5f, 0.0f, -36.0f}; }
constexpr float kArenaHalfWidth = 26.0f, kArenaHalfDepth = 16.0f;

// Central aisle between the table rows, kept free for cameras.
constexpr float kAisleLeft = -15.0f, kAisleRight = 10.0f;

// Table rows: centre lines along x.
constexpr float kTableRowZ[4] = {2.0f, 27.0f, 52.0f, 77.0f};
constexpr float kTableHeight = 7.5f, kTableHalfDepth = 4.0f;

}  // namespace forge::scenery::layout
