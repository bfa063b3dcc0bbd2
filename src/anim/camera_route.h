// Camera routes: a CameraSet is an ordered list of cameras with start times, read from a route
// folder (cameras_time.cfg plus cam0.sgc, cam1.sgc, ...). Each CameraPath moves its eye and the
// point it looks at along two key tracks; yaw and pitch follow from the eye-to-target
// direction, and the view is multiplied onto the current OpenGL matrix without a push.
// Lifecycle: CameraSet::Load once (working directory = the route folder), then Place per frame.
// Problems with the files are named once each through Warn("camera", ...); what could be read
// is kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "anim/key_track.h"
#include "anim/vec3.h"

// The largest camera file read: the most its format holds, two tracks of 65535 keys of 16 bytes
// (a 32-bit time and three floats) with a 16-bit count each and the 16-bit field between them.
// A larger file can only be damaged, and is refused.
constexpr std::uint64_t kMostCameraFileBytes = 2 + 65535 * 16 + 2 + 2 + 65535 * 16;
// The largest route text read. A camera starts on a whole millisecond, so a route shows at most
// one camera per millisecond of its routine; one for every millisecond of the longest routine
// (52 s), each with a label of a few characters, fits in 1 MiB (the forge writes some 60 bytes).
// A larger file is refused as damaged.
constexpr std::uint64_t kMostRouteTextBytes = 1u << 20;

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

    // Reads one camera file: eye keys, an ignored 16-bit field, target keys. With bytesAfterEnd,
    // the bytes after the last target key are counted into it (0 for a file that ended early).
    // False, after its warning, when the file could not be read at all: missing, not a regular
    // file, or larger than kMostCameraFileBytes; the tracks are then empty.
    bool LoadFile(const char* fileName, std::uint64_t* bytesAfterEnd = nullptr);
    // Evaluates both tracks at sceneMs (truncated) and looks at the target. A track without
    // keys leaves its value alone: no eye keys keeps eye, no target keys keeps yaw and pitch.
    void Update(float sceneMs);
};

class CameraSet {
  public:
    std::vector<CameraPath> cameras;        // camera i comes from "cam<i>.sgc"
    std::vector<std::uint32_t> startTimes;  // milliseconds of scene time, one per camera

    std::uint32_t count() const { return static_cast<std::uint32_t>(cameras.size()); }

    // Reads the route's text file (ReadCameraTimes) and the camera file of every entry
    // (CameraFileName), from the working directory.
    void Load(const char* fileName);
    // From the last camera down, the first whose start time lies strictly before sceneMs;
    // −1 when no camera has started.
    std::int32_t CameraAt(float sceneMs) const;
    // Updates the camera of CameraAt and applies its view; with none, the matrix is left alone.
    void Place(float sceneMs);
};

// The start times in a route's text file: a count, then per camera a label (skipped) and a
// start time, all separated by blanks or line ends. Reads at most the declared count of entries;
// a file that cannot be read (missing, not a regular file, larger than kMostRouteTextBytes), has
// no count or a negative one, or holds fewer entries is named in one warning, and the entries
// read are returned.
std::vector<std::uint32_t> ReadCameraTimes(const char* fileName);
// The file of camera index: "cam<index>.sgc", decimal without leading zeros.
std::string CameraFileName(std::uint32_t index);
