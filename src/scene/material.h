// A scene material: four floats from the file (two stored for no use, the u and v factors of
// the texture coordinates) and the texture named by the file, loaded from the scenes folder once
// for all the materials of a scene that name it.
#pragma once

#include <string>

#include "assets/texture.h"

struct Material {
    float param0 = 0.0f;      // stored, used by nothing
    float param1 = 0.0f;      // stored, used by nothing
    float uScale = 1.0f;      // every texture coordinate u of the meshes using this material is
    float vScale = 1.0f;      // multiplied by uScale, every v by vScale (baked into display lists)
    std::string textureName;  // a file name inside the scenes folder
    bool textureNameRefused = false;  // not a plain file name: the fallback texture is used
    // The texture of textureName, owned by the scene and shared by its materials that name the
    // same file (Scene::textures); null until Scene::Load.
    const Texture* texture = nullptr;
};

// True for a name that stays inside its folder: no '/' or '\\', not "." or "..". The empty
// name counts as plain (its load is attempted and falls back).
bool IsPlainFileName(const std::string& name);
