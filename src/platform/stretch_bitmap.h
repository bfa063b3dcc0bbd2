// The pixel copy behind StretchBlit, kept apart from any window so that it can be tested alone:
// nearest-neighbour stretch of a source rectangle of one bottom-up BGR bitmap into a
// destination rectangle of another. Rectangles use top-left origins; what falls outside either
// bitmap is skipped. Plain C++, no SDL or GL.
#pragma once

#include "platform/platform.h"

namespace platform {

void StretchBitmap(const Bitmap& source, int srcX, int srcY, int srcWidth, int srcHeight,
                   Bitmap& target, int dstX, int dstY, int dstWidth, int dstHeight);

}  // namespace platform
