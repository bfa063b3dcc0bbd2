// The run's texture filter and the GL query of whether the context can sample with it.
#include "assets/texture_filter.h"

#include <GL/gl.h>

#include <cstring>

namespace {

// Program-wide like the content it applies to: chosen from the command line before the first
// texture loads and never changed after.
TextureFilter activeFilter = TextureFilter::Bilinear;

bool HasExtension(const char* name) {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions) return false;
    const std::size_t length = std::strlen(name);
    // Whole names only: one name may begin another.
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

}  // namespace

std::optional<TextureFilter> ParseTextureFilter(const std::string& text) {
    for (TextureFilter filter :
         {TextureFilter::Bilinear, TextureFilter::Trilinear, TextureFilter::Anisotropic}) {
        if (text == TextureFilterName(filter)) return filter;
    }
    return std::nullopt;
}

const char* TextureFilterName(TextureFilter filter) {
    switch (filter) {
        case TextureFilter::Trilinear:
            return "trilinear";
        case TextureFilter::Anisotropic:
            return "anisotropic";
        default:
            return "bilinear";
    }
}

void SetTextureFilter(TextureFilter filter) { activeFilter = filter; }

TextureFilter ActiveTextureFilter() { return activeFilter; }

bool TextureFilterAvailable(TextureFilter filter) {
    if (filter != TextureFilter::Anisotropic) return true;
    return HasExtension("GL_EXT_texture_filter_anisotropic");
}
