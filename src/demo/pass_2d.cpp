// Setting up and leaving the GL state of a 2D pass, and naming the GL errors found at its ends.
#include "demo/pass_2d.h"

#include <cstdio>
#include <string>

#include "assets/warning.h"
#include "demo/timeline.h"

namespace {

#ifdef PARTYPLACE_GL_CHECKS
// Brackets each 2D pass: the constructor puts GL into a known state, the members change texturing,
// blending and colour, and the destructor restores the base state for whatever draws next. With
// checks on, both ends also drain the GL error flags into a warning.
constexpr bool kGLChecks = true;
#else
constexpr bool kGLChecks = false;
#endif

// More flags than GL has kinds of error: a driver that keeps answering is not waited for.
constexpr int kMostErrorsRead = 8;

std::string GLErrorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_STACK_OVERFLOW:
            return "GL_STACK_OVERFLOW";
        case GL_STACK_UNDERFLOW:
            return "GL_STACK_UNDERFLOW";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default: {
            char code[16];
            // Four hex digits at least, so 1286 reads 0x0506; a 32-bit code needs 11 bytes with
            // its terminator.
            std::snprintf(code, sizeof code, "0x%04X", error);
            return std::string("GL error ") + code;
        }
    }
}

}  // namespace

bool GLChecksEnabled() { return kGLChecks; }

int ReportGLErrors(const char* pass, const char* when) {
    std::string errors;
    int count = 0;
    // glGetError returns and clears one flag per call, so it is repeated until none is left.
    for (GLenum error = glGetError(); error != GL_NO_ERROR && count < kMostErrorsRead;
         error = glGetError()) {
        // count is tested before it is incremented, so only the first name goes without a comma.
        errors += (count++ == 0 ? "" : ", ") + GLErrorName(error);
    }
    if (count > 0) Warn("gl", pass, errors + " " + when);
    return count;
}

Pass2D::Pass2D(const char* name) : name_(name) {
    // Drains errors raised by earlier code, so that the check in the destructor does not blame
    // them on this pass.
    if (kGLChecks) ReportGLErrors(name_, "before the pass");
    SetViewport2D();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

Pass2D::~Pass2D() {
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Comes last so that errors from the restoring calls are reported too.
    if (kGLChecks) ReportGLErrors(name_, "at the end of the pass");
}

void Pass2D::UseTexture(const Texture& texture) {
    texture.Bind();
    glEnable(GL_TEXTURE_2D);
    // Kept in step with GL_TEXTURE_2D, since Quad decides by it whether to send texture
    // coordinates.
    textured_ = true;
}

void Pass2D::NoTexture() {
    glDisable(GL_TEXTURE_2D);
    textured_ = false;
}

void Pass2D::Blend(GLenum source, GLenum destination) {
    glBlendFunc(source, destination);
    glEnable(GL_BLEND);
}

void Pass2D::Alpha(float alpha) { glColor4f(1.0f, 1.0f, 1.0f, alpha); }

// Corners run top left, top right, bottom right, bottom left; each texture coordinate must precede
// its vertex, because glVertex takes the current one.
void Pass2D::Quad(float x1, float y1, float x2, float y2) const {
    glBegin(GL_QUADS);
    if (textured_) glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x1, y1);
    if (textured_) glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x2, y1);
    if (textured_) glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x2, y2);
    if (textured_) glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x1, y2);
    glEnd();
}
