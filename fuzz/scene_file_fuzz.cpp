// Fuzz target: any bytes as a .sgo scene file, parsed without GL with the show's depth limit.
#include "fuzz_support.h"
#include "scene/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = InFuzzFolder("input.sgo");
    WriteInput(path, data, size);
    Scene scene;
    scene.Parse(path.c_str(), 30);
    return 0;
}
