// JPEG writing through DevIL for the scene textures. DevIL keeps pictures bottom row first
// by default; the forge's pictures are top row first, so the origin is declared as upper left
// and DevIL writes the rows the right way up.
#include <IL/il.h>

#include <cstdio>
#include <filesystem>

#include "texture_image.h"

namespace forge::scenery {

bool WriteJpeg(const std::string& path, const Image& image) {
    static const bool initialised = [] {
        ilInit();
        return true;
    }();
    (void)initialised;
    ILuint id = 0;
    ilGenImages(1, &id);
    ilBindImage(id);
    bool ok = ilTexImage(image.width, image.height, 1, 3, IL_RGB, IL_UNSIGNED_BYTE,
                         const_cast<std::uint8_t*>(image.rgb.data())) == IL_TRUE;
    if (ok) ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
    ilSetInteger(IL_JPG_QUALITY, 92);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);  // ilSave refuses to overwrite by default
    ok = ok && ilSave(IL_JPG, path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &id);
    if (!ok) std::fprintf(stderr, "forge: %s: cannot write JPEG\n", path.c_str());
    return ok;
}

}  // namespace forge::scenery
