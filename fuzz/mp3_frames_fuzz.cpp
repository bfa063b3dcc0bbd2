// Fuzz target: any bytes as the music file for --check's frame walk, which must stay inside the
// buffer whatever the tags and frame headers claim.
#include <cstdint>
#include <vector>

#include "assets/mp3_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that reading one byte past the end is caught.
    const std::vector<std::uint8_t> bytes(data, data + size);
    ScanMp3Frames(bytes.data(), bytes.size());
    return 0;
}
