// DevIL-backed picture writing. The quality and origin are fixed, so the same pixels always give
// the same file bytes.
#include "writers/image_writer.h"

#include <IL/il.h>

#include <cstdio>
#include <filesystem>
#include <mutex>

namespace forge {
namespace {

std::mutex devilMutex;

bool Write(const RgbImage& image, const std::string& path, ILenum type) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);

    std::lock_guard<std::mutex> lock(devilMutex);
    static bool initialised = false;
    if (!initialised) {
        ilInit();
        ilEnable(IL_FILE_OVERWRITE);
        initialised = true;
    }
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    // DevIL takes the buffer as given and calls its first row the bottom one unless told.
    bool ok = ilTexImage(image.width, image.height, 1, 3, IL_RGB, IL_UNSIGNED_BYTE,
                         const_cast<std::uint8_t*>(image.rgb.data())) == IL_TRUE;
    ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
    ilSetInteger(IL_JPG_QUALITY, 90);
    ok = ok && ilSave(type, path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &name);
    if (!ok) std::fprintf(stderr, "forge: %s: could not write the picture\n", path.c_str());
    return ok;
}

}  // namespace

bool WriteJpeg(const RgbImage& image, const std::string& path) {
    return Write(image, path, IL_JPG);
}

bool WritePng(const RgbImage& image, const std::string& path) { return Write(image, path, IL_PNG); }

}  // namespace forge
