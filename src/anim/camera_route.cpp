// Loading camera routes and deriving a camera's yaw and pitch. Files are read as far as they
// are complete; each problem is one warning. Nothing here touches OpenGL.
#include "anim/camera_route.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "anim/angles.h"
#include "anim/vector_keys.h"
#include "assets/binary_reader.h"
#include "assets/warning.h"
#include "platform/platform.h"

namespace {

// Routes open their files by bare name inside the route folder; warnings name the folder too,
// so a problem in one of the nine routes can be told from the others.
void WarnCamera(const char* fileName, const std::string& reason) {
    std::string shown = fileName;
    if (!shown.empty() && shown[0] != '/') {
        const std::string folder = platform::WorkingDirectory();
        if (!folder.empty()) shown = folder + "/" + shown;
    }
    Warn("camera", shown, reason);
}

float AcosDegrees(float k) {
    const float clamped = std::min(1.0f, std::max(-1.0f, k));
    return static_cast<float>(DegreesFromRadians(std::acos(static_cast<double>(clamped))));
}

}  // namespace

void CameraView::Reset() {
    eye = Vec3{0.0f, 0.0f, 0.0f};
    yaw = 0.0f;
    pitch = 0.0f;
    roll = 0.0f;
}

void CameraView::LookAt(const Vec3& target) {
    const Vec3 dir = target.Subtract(eye);

    Vec3 horizontal{dir.x, 0.0f, dir.z};
    horizontal.Normalize();
    yaw = AcosDegrees(Vec3{0.0f, 0.0f, -1.0f}.Dot(horizontal));
    if (Vec3{1.0f, 0.0f, 0.0f}.Dot(horizontal) < 0.0f) {
        yaw = -yaw;
    }

    Vec3 n = dir;
    n.Normalize();
    Vec3 ground{n.x, 0.0f, n.z};
    ground.Normalize();
    pitch = AcosDegrees(ground.Dot(n));
    if (Vec3{0.0f, -1.0f, 0.0f}.Dot(n) < 0.0f) {
        pitch = -pitch;
    }
}

void CameraPath::LoadFile(const char* fileName, std::uint64_t* bytesAfterEnd) {
    eyeTrack.Release();
    targetTrack.Release();
    if (bytesAfterEnd != nullptr) *bytesAfterEnd = 0;
    BinaryReader reader;
    if (!reader.Open(fileName)) {
        WarnCamera(fileName, "could not open file");
        return;
    }
    bool complete = ReadVectorKeys(reader, eyeTrack, VectorKeyKind::Position);
    if (complete) {
        reader.ReadU16();  // a field the show has no use for
        complete = !reader.RanShort() &&
                   ReadVectorKeys(reader, targetTrack, VectorKeyKind::Position);
    }
    if (!complete) {
        WarnCamera(fileName, "file ends early; keys read so far are kept");
    } else if (bytesAfterEnd != nullptr) {
        *bytesAfterEnd = reader.CountRemainingBytes();
    }
    reader.Close();
}

void CameraPath::Update(float sceneMs) {
    const std::uint32_t time = TruncateMs(sceneMs);
    eyeTrack.Evaluate(time, &eye, nullptr, nullptr);
    if (targetTrack.count() == 0) {
        return;
    }
    Vec3 target{};
    targetTrack.Evaluate(time, &target, nullptr, nullptr);
    LookAt(target);
}

std::int32_t CameraSet::CameraAt(float sceneMs) const {
    for (std::uint32_t i = count(); i-- > 0;) {
        if (static_cast<float>(startTimes[i]) < sceneMs) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::vector<std::uint32_t> ReadCameraTimes(const char* fileName) {
    std::vector<std::uint32_t> startTimes;
    std::FILE* file = std::fopen(fileName, "r");
    if (file == nullptr) {
        WarnCamera(fileName, "could not open file");
        return startTimes;
    }
    // The text is a few dozen bytes: a buffer of ours on the stack instead of stdio's 4 KB one
    // from the heap. Every way out below closes the file before the buffer goes.
    char buffer[256];
    std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
    unsigned declared = 0;
    if (std::fscanf(file, "%u", &declared) != 1) {
        WarnCamera(fileName, "no camera count at the start");
        std::fclose(file);
        return startTimes;
    }
    // Entries are kept as they are read, so a huge count costs nothing up front.
    for (unsigned i = 0; i < declared; ++i) {
        unsigned startTime = 0;
        if (std::fscanf(file, "%*s %u", &startTime) != 1) {
            WarnCamera(fileName, "declares " + std::to_string(declared) + " cameras but holds " +
                                     std::to_string(i));
            break;
        }
        startTimes.push_back(startTime);
    }
    std::fclose(file);
    return startTimes;
}

std::string CameraFileName(std::uint32_t index) { return "cam" + std::to_string(index) + ".sgc"; }

void CameraSet::Load(const char* fileName) {
    startTimes = ReadCameraTimes(fileName);
    cameras.clear();
    cameras.resize(startTimes.size());
    for (std::uint32_t i = 0; i < count(); ++i) {
        cameras[i].LoadFile(CameraFileName(i).c_str());
    }
}
