// The GL state of the 2D passes: the opening picture, the closing scroller, the timed flashes,
// the titles (mask, then picture) and the beat flash. Each pass is drawn inside one Pass2D.
//
// On entry a pass may assume a current GL context and nothing about the projection, lighting,
// texturing, blending, depth test or colour that the routine or pass before it left. The
// constructor sets them: the 2D projection of SetViewport2D (screen pixels of the whole display
// mode, y down, identity modelview, depth test off), lighting off, texturing off, blending off,
// colour (1, 1, 1, 1).
// Inside, a pass switches texturing, blending and colour only through UseTexture, NoTexture, Blend
// and Alpha; it binds textures and draws quads in screen pixels, and changes nothing else.
// On exit (the destructor) a pass leaves the frame's base state: lighting on, blending off,
// texturing off, colour (1, 1, 1, 1). The 2D projection, depth test off and the last blend
// function stay, so after the frame's last pass, the beat flash, the next frame's routine starts
// with lighting on, blending off, texturing off, depth test off, blend function (GL_SRC_ALPHA,
// GL_ONE), colour white and the 2D projection.
//
// GL errors: in a build with PARTYPLACE_GL_CHECKS (on in Debug builds; `cmake
// -DPARTYPLACE_GL_CHECKS=ON` turns it on in any other) the error flags are read as a pass begins
// and as it ends, and what they hold is named in one warning line with the pass:
//   warning: gl: title: GL_INVALID_ENUM at the end of the pass
#pragma once

#include <GL/gl.h>

#include "assets/texture.h"

class Pass2D {
  public:
    // name: what the pass draws, for the warnings ("title", "beat flash", ...).
    explicit Pass2D(const char* name);
    ~Pass2D();
    Pass2D(const Pass2D&) = delete;
    Pass2D& operator=(const Pass2D&) = delete;

    // Binds texture and switches texturing on for the quads that follow.
    void UseTexture(const Texture& texture);
    // Switches texturing off.
    void NoTexture();
    // Switches blending on with these factors. The framebuffer has no alpha channel, so
    // GL_DST_ALPHA reads as 1.
    void Blend(GLenum source, GLenum destination);
    // The quads that follow are white with this alpha (GL clamps it to [0, 1]).
    void Alpha(float alpha);
    // One quad over (x1, y1)-(x2, y2) in screen pixels; while texturing is on, the whole texture
    // upright: t = 1 along y1 (the top), 0 along y2.
    void Quad(float x1, float y1, float x2, float y2) const;

  private:
    const char* name_;
    bool textured_ = false;
};

// Whether this build checks GL errors at the passes' boundaries (PARTYPLACE_GL_CHECKS).
bool GLChecksEnabled();
// Reads every GL error flag that is set and, when there was any, names them in one warning:
// "warning: gl: <pass>: <errors> <when>". Returns the number of errors read. The passes call it
// only in builds with checks.
int ReportGLErrors(const char* pass, const char* when);
