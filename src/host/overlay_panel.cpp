// One darkened panel: the destination scaled by 1 - alpha, then ordinary alpha blending.
#include "host/overlay_panel.h"

void DarkenOverlayPanel(Pass2D& pass, float x1, float y1, float x2, float y2) {
    pass.NoTexture();
    pass.Blend(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    pass.Alpha(0.6f);
    pass.Quad(x1, y1, x2, y2);
    pass.Blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
