// A loaded .sgo scene: a forest of animated nodes and the materials their meshes use.
// Lifecycle: Load once with a current GL context (parse, textures, display lists), then Draw
// every frame; nothing changes afterwards. Parse alone reads the records without GL (content
// checks, fuzzing). Problems in a file are named once each through Warn("scene", path, ...);
// what was read completely is kept, and nothing is read or written outside the records.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/material.h"
#include "scene/scene_node.h"

class Scene {
  public:
    Scene() = default;
    Scene(const Scene&) = delete;  // meshes point into materials
    Scene& operator=(const Scene&) = delete;

    std::vector<SceneNode> roots;
    std::vector<Material> materials;

    std::uint16_t rootCount() const { return static_cast<std::uint16_t>(roots.size()); }
    std::uint16_t materialCount() const { return static_cast<std::uint16_t>(materials.size()); }

    // Reads the file at path (relative to the working directory): nodes with face normals and
    // accumulated rotation keys, materials with their texture names, and the mesh-to-material
    // links. Nodes deeper than depthLimit levels are dropped. No texture is loaded, no GL call
    // is made. False when the file could not be opened or ended early.
    bool Parse(const char* path, std::uint32_t depthLimit);
    // Parse with the depth the GL matrix stack can hold, then, for each material, enters
    // "./data/scenes/" below the working directory and loads its texture there, then compiles
    // every mesh. The working directory is left in the scenes folder after a file with
    // materials; the caller restores its own.
    void Load(const char* path);
    // Points every mesh in the subtree at materials[materialIndex]; an index of 0xFFFF or one
    // beyond the materials leaves the mesh without material. Returns how many were beyond.
    std::uint32_t ResolveMaterials(SceneNode& node);
    void Draw(float sceneMs) const;
};
