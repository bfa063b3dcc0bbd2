// Fuzz target: any bytes as a picture file, decoded the ways the show decodes pictures: named
// .png and .jpg (JPEG data by libjpeg from memory; anything else through the PNG chunk walk, then
// DevIL's reader for the extension, as for the show's files), each as a texture in its own pixel
// layout and as a bitmap for the loading screen and the dialog (RGB, rows flipped). A hang (a
// reader waiting for bytes a cut file never delivers) shows as libFuzzer's timeout, a picture
// allocated from an absurd size as its out-of-memory.
#include "assets/image_buffer.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string paths[] = {InFuzzFolder("input.png"), InFuzzFolder("input.jpg")};
    for (const std::string& path : paths) {
        WriteInput(path, data, size);
        DecodeTexturePicture(path.c_str());
        LoadBitmap(path.c_str(), 16, 16);
    }
    return 0;
}
