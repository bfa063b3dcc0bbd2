// Fuzz target: any bytes as one camera file, loaded and then evaluated at a few scene times.
#include "anim/camera_route.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = InFuzzFolder("cam0.sgc");
    WriteInput(path, data, size);
    CameraPath camera;
    camera.LoadFile(path.c_str());
    // Key times from the file are arbitrary: evaluation must stay inside the tracks.
    for (float ms : {0.0f, 1.5f, 1000.0f, 65535.0f, 4e9f}) camera.Update(ms);
    return 0;
}
