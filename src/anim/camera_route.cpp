// Loading camera routes and deriving a camera's yaw and pitch. Files are read as far as they
// are complete; each problem is one warning. Nothing here touches OpenGL.
#include "anim/camera_route.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

bool CameraPath::LoadFile(const char* fileName, std::uint64_t* bytesAfterEnd) {
    eyeTrack.Release();
    targetTrack.Release();
    if (bytesAfterEnd != nullptr) *bytesAfterEnd = 0;
    BinaryReader reader;
    if (!reader.Open(fileName, kMostCameraFileBytes)) {
        WarnCamera(fileName, reader.Failure());
        return false;
    }
    bool complete = ReadVectorKeys(reader, eyeTrack, VectorKeyKind::Position);
    if (complete) {
        reader.ReadU16();  // a field the show has no use for
        complete =
            !reader.RanShort() && ReadVectorKeys(reader, targetTrack, VectorKeyKind::Position);
    }
    if (!complete) {
        WarnCamera(fileName, "file ends early; keys read so far are kept");
    } else if (bytesAfterEnd != nullptr) {
        *bytesAfterEnd = reader.CountRemainingBytes();
    }
    reader.Close();
    return true;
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

namespace {

// The route text as fscanf's "%u" and "%s" read it: blanks separate words, and a number is read
// from the start of a word, after an optional sign, up to its first byte that is not a digit.
class RouteText {
  public:
    explicit RouteText(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    struct Number {
        bool found = false;       // the word starts with a sign or digit and has a digit
        bool negative = false;    // a minus sign before a value other than 0
        std::uint64_t value = 0;  // saturated at the largest 64-bit value
    };

    Number ReadNumber() {
        SkipBlanks();
        Number number;
        std::size_t at = at_;
        bool minus = false;
        if (at < bytes_.size() && (bytes_[at] == '+' || bytes_[at] == '-')) {
            minus = bytes_[at] == '-';
            ++at;
        }
        for (; at < bytes_.size() && std::isdigit(bytes_[at]); ++at) {
            const std::uint64_t digit = bytes_[at] - '0';
            number.value =
                number.value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : number.value * 10 + digit;
            number.found = true;
        }
        if (number.found) at_ = at;
        number.negative = minus && number.value > 0;
        return number;
    }

    // Skips one word (a label); false when the text has none left.
    bool SkipWord() {
        SkipBlanks();
        const std::size_t start = at_;
        while (at_ < bytes_.size() && !std::isspace(bytes_[at_])) ++at_;
        return at_ > start;
    }

  private:
    void SkipBlanks() {
        while (at_ < bytes_.size() && std::isspace(bytes_[at_])) ++at_;
    }

    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

}  // namespace

std::vector<std::uint32_t> ReadCameraTimes(const char* fileName) {
    std::vector<std::uint32_t> startTimes;
    platform::File file;
    std::vector<std::uint8_t> bytes;
    if (!file.Open(fileName, kMostRouteTextBytes) || !file.ReadToEnd(bytes)) {
        WarnCamera(fileName, file.Failure());
        return startTimes;
    }
    RouteText text(std::move(bytes));
    const RouteText::Number declared = text.ReadNumber();
    if (!declared.found) {
        WarnCamera(fileName, "no camera count at the start");
        return startTimes;
    }
    if (declared.negative) {
        WarnCamera(fileName, "camera count -" + std::to_string(declared.value) + " is negative");
        return startTimes;
    }
    // Entries are kept as they are read, so a huge count costs nothing up front.
    for (std::uint64_t i = 0; i < declared.value; ++i) {
        RouteText::Number startTime;
        if (text.SkipWord()) startTime = text.ReadNumber();
        if (!startTime.found || startTime.negative) {
            WarnCamera(fileName, "declares " + std::to_string(declared.value) +
                                     " cameras but holds " + std::to_string(i));
            break;
        }
        startTimes.push_back(
            static_cast<std::uint32_t>(std::min<std::uint64_t>(startTime.value, UINT32_MAX)));
    }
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
