// Fuzz target: any bytes as a route's cameras_time.cfg; cam0.sgc and cam1.sgc exist beside it,
// further cameras are missing.
#include <vector>

#include "anim/camera_route.h"
#include "fuzz_support.h"

namespace {

void WriteCamera(const std::string& path) {
    // Eye keys, an ignored field, target keys: one eye key at (0, 1, 5), one target key at the
    // origin, both at time 0.
    std::vector<std::uint8_t> bytes;
    auto put = [&bytes](const void* p, std::size_t n) {
        bytes.insert(bytes.end(), static_cast<const std::uint8_t*>(p),
                     static_cast<const std::uint8_t*>(p) + n);
    };
    const std::uint16_t one = 1, ignored = 0;
    const std::uint32_t time = 0;
    const float eye[3] = {0, 1, 5}, target[3] = {0, 0, 0};
    put(&one, 2), put(&time, 4), put(eye, 12), put(&ignored, 2);
    put(&one, 2), put(&time, 4), put(target, 12);
    WriteInput(path, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteCamera(InFuzzFolder("cam0.sgc"));
    WriteCamera(InFuzzFolder("cam1.sgc"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = InFuzzFolder("cameras_time.cfg");
    WriteInput(path, data, size);
    CameraSet set;
    {
        // The camera files are opened by bare name, from the route folder.
        InFuzzWorkingDirectory inFolder;
        set.Load("cameras_time.cfg");
    }
    if (set.count() > 0) set.CameraAt(static_cast<float>(set.startTimes.back()) + 1.0f);
    return 0;
}
