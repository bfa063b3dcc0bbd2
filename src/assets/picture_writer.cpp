// Pictures written through DevIL.
#include "assets/picture_writer.h"

#include <IL/il.h>

#include "assets/devil.h"

// Refuses a buffer shorter than width * height * 3 bytes, since ilTexImage gets a bare pointer and
// reads that many; a 4x2 picture needs 24. A longer buffer passes, its tail unused.
bool SavePicture(const std::string& path, const std::vector<std::uint8_t>& rgbTopDown, int width,
                 int height) {
    if (width <= 0 || height <= 0 ||
        rgbTopDown.size() <
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        return false;
    }
    StartDevIL();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool saved =
        ilTexImage(static_cast<ILuint>(width), static_cast<ILuint>(height), 1, 3, IL_RGB,
                   IL_UNSIGNED_BYTE, const_cast<std::uint8_t*>(rgbTopDown.data())) == IL_TRUE;
    if (saved) {
        // The first row is the top one, and without IL_FILE_OVERWRITE DevIL refuses to save over
        // an existing file.
        ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
        ilEnable(IL_FILE_OVERWRITE);
        saved = ilSaveImage(path.c_str()) == IL_TRUE;
    }
    ilDeleteImages(1, &image);
    TakeDevILError();
    return saved;
}
