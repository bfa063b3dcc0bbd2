// Camera routes: a CameraSet is an ordered list of cameras with start times, read from a route
// folder (cameras_time.cfg plus cam0.sgc, cam1.sgc, ...). Each CameraPath moves its eye and the
// point it looks at along two key tracks; yaw and pitch follow from the eye-to-target
// direction, and the view is multiplied onto the current OpenGL matrix without a push.
// Lifecycle: CameraSet::Load once (working directory = the route folder), then Place per frame.
// Problems with the files are named once each through Warn("camera", ...); what could be read
// is kept.
#pragma once

#include <cstdint>
#include <vector>

#include "anim/key_track.h"
#include "anim/vec3.h"

class CameraView {
  public:
    Vec3 eye;
    float yaw;    // degrees about y; 0 looks along −z, positive when the target lies towards +x
    float pitch;  // degrees about x; positive when the camera looks down
    float roll;   // degrees about z; nothing sets it

    CameraView() { Reset(); }
    void Reset();
    // Sets yaw and pitch from the direction from eye to target.
    void LookAt(const Vec3& target);
    // M becomes M · Rz(roll) · Rx(pitch) · Ry(yaw) · T(−eye). Needs a current GL context.
    void ApplyView() const;
};

class CameraPath : public CameraView {
  public:
    KeyTrack eyeTrack;     // only the position of each key is used
    KeyTrack targetTrack;  // likewise

    // Reads one camera file: eye keys, an ignored 16-bit field, target keys.
    void LoadFile(const char* fileName);
    // Evaluates both tracks at sceneMs (truncated) and looks at the target. A track without
    // keys leaves its value alone: no eye keys keeps eye, no target keys keeps yaw and pitch.
    void Update(float sceneMs);
};

class CameraSet {
  public:
    std::vector<CameraPath> cameras;        // camera i comes from "cam<i>.sgc"
    std::vector<std::uint32_t> startTimes;  // milliseconds of scene time, one per camera

    std::uint32_t count() const { return static_cast<std::uint32_t>(cameras.size()); }

    // Reads the route's text file (a count, then per camera a label and a start time) and
    // every camera file it names, from the working directory.
    void Load(const char* fileName);
    // From the last camera down, the first whose start time lies strictly before sceneMs;
    // −1 when no camera has started.
    std::int32_t CameraAt(float sceneMs) const;
    // Updates the camera of CameraAt and applies its view; with none, the matrix is left alone.
    void Place(float sceneMs);
};
