// DevIL start-up flag and the mapping of DevIL's error codes to short texts (ILU's
// iluErrorString would need another library for a dozen strings).
#include "assets/devil.h"

#include <IL/il.h>

#include <cstdio>

namespace {
// Set by StartDevIL and never cleared, so ilInit runs once per process.
bool devilStarted = false;

std::string ErrorText(ILenum error) {
    switch (error) {
        case IL_COULD_NOT_OPEN_FILE:
            return "could not open file";
        case IL_FILE_READ_ERROR:
            return "could not read file";
        case IL_INVALID_EXTENSION:
            return "unknown picture file type";
        case IL_INVALID_FILE_HEADER:
            return "invalid file header";
        case IL_ILLEGAL_FILE_VALUE:
            return "malformed picture data";
        case IL_FORMAT_NOT_SUPPORTED:
            return "picture format not supported";
        case IL_INVALID_VALUE:
            return "empty or invalid file";
        case IL_OUT_OF_MEMORY:
            return "out of memory";
        case IL_BAD_DIMENSIONS:
            return "bad picture dimensions";
        case IL_INVALID_CONVERSION:
            return "pixel format cannot be converted";
        case IL_LIB_JPEG_ERROR:
            return "JPEG decoder failed (corrupt or truncated file)";
        case IL_LIB_PNG_ERROR:
            return "PNG decoder failed (corrupt or truncated file)";
        // Reached when TakeDevILError finds nothing pending, so a caller reporting a failure still
        // has a text to show.
        case IL_NO_ERROR:
            return "unknown error";
        default: {
            char text[48];
            // Pads to at least four hex digits, so code 0x5A reads "DevIL error 0x005A". Even
            // eight digits need only 23 of the 48 bytes, and the returned string copies the text
            // out of the local array.
            std::snprintf(text, sizeof text, "DevIL error 0x%04X", static_cast<unsigned>(error));
            return text;
        }
    }
}
}  // namespace

void StartDevIL() {
    if (devilStarted) return;
    ilInit();
    devilStarted = true;
}

std::string TakeDevILError() {
    const ILenum first = ilGetError();
    if (first != IL_NO_ERROR) {
        // Each ilGetError call removes one error. Draining the rest keeps them from being reported
        // as the cause of a later failure; DecodePicture also calls this before decoding just to
        // discard old errors.
        while (ilGetError() != IL_NO_ERROR) {
        }
    }
    return ErrorText(first);
}
