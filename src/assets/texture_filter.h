// How textures are minified (--filter): the one choice of a run, made before any texture loads
// and read by every Texture upload after it. Bilinear, the default, samples level 0 alone and
// uploads power-of-two pictures without a mipmap chain; trilinear and anisotropic give every
// texture a full chain and blend between its two nearest levels.
#pragma once

#include <optional>
#include <string>

enum class TextureFilter { Bilinear, Trilinear, Anisotropic };

// "bilinear", "trilinear" or "anisotropic"; nothing for any other text.
std::optional<TextureFilter> ParseTextureFilter(const std::string& text);
const char* TextureFilterName(TextureFilter filter);

// Set once, before content loads; textures loaded earlier keep the filter they were made with.
void SetTextureFilter(TextureFilter filter);
TextureFilter ActiveTextureFilter();

// Whether the current GL context can sample with the filter (anisotropic needs
// GL_EXT_texture_filter_anisotropic). Needs a current context.
bool TextureFilterAvailable(TextureFilter filter);
