// A loaded .sgo scene: a forest of animated nodes and the materials their meshes use.
// Lifecycle: Load once with a current GL context (parse, textures, display lists), then Draw
// every frame; nothing but the culling switch changes afterwards. Release (or destruction) gives
// the display lists and textures back, with the same context current. Parse alone reads the
// records without GL (content checks, fuzzing). Problems in a file are named once each through
// Warn("scene", path, ...); what was read completely is kept, and nothing is read or written
// outside the records.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "scene/material.h"
#include "scene/scene_node.h"

// Nesting that every OpenGL matrix stack holds (32 levels) less the show's own pushes: Load
// keeps at least this much on any driver, and content checks hold the files to it.
constexpr std::uint32_t kPortableNodeDepth = 30;

// The largest scene file read; a larger one is refused as damaged. The whole file is held in
// memory while it is read, and every face in it is drawn each frame: 16 MiB holds half a million
// faces with their vertices (some 32 bytes a face), thirty times what the hall draws and twelve
// times the forge's largest file (the hall, 1.3 MB). What the records can take in memory stays
// near 17 times the file (a 9-byte node record without keys becomes some 150 bytes of node).
constexpr std::uint64_t kMostSceneFileBytes = 16ull << 20;

class Scene {
  public:
    Scene() = default;
    Scene(const Scene&) = delete;  // meshes point into materials
    Scene& operator=(const Scene&) = delete;

    std::vector<SceneNode> roots;
    std::vector<Material> materials;
    // One texture per distinct texture name of the materials, in the order they are first
    // named (a deque: materials keep pointers into it). A picture that a thousand materials
    // name is decoded and held once.
    std::deque<Texture> textures;
    // Draw leaves out what cannot reach a pixel (meshes outside the view, the hidden side of
    // closed meshes) and draws near meshes first. Off, it draws every face in the file's
    // order, as a reference to compare with.
    bool culling = true;

    std::uint16_t rootCount() const { return static_cast<std::uint16_t>(roots.size()); }
    std::uint16_t materialCount() const { return static_cast<std::uint16_t>(materials.size()); }

    // Reads the file at path (relative to the working directory): nodes with face normals and
    // accumulated rotation keys, materials with their texture names, and the mesh-to-material
    // links. Nodes deeper than depthLimit levels are dropped. No texture is loaded, no GL call
    // is made. False, with the scene empty, when the file is not a regular file of at most
    // kMostSceneFileBytes that can be read, or did not fit in memory; false, keeping what was
    // read completely, when it ended early. With bytesAfterEnd, the bytes after the last
    // material record are counted into it (0 for a file that ended early).
    bool Parse(const char* path, std::uint32_t depthLimit, std::uint64_t* bytesAfterEnd = nullptr);
    // Parse with the depth the GL matrix stack can hold, then, for each material, enters
    // "./data/scenes/" below the working directory and loads its texture there (a name already
    // loaded for an earlier material is shared, not loaded again), then compiles every mesh.
    // The working directory is left in the scenes folder after a file with materials; the
    // caller restores its own.
    void Load(const char* path);
    // Deletes the display lists, then the textures (the reverse of Load), and forgets the file:
    // the scene is empty again.
    void Release();
    // Points every mesh in the subtree at materials[materialIndex]; an index of 0xFFFF or one
    // beyond the materials leaves the mesh without material. Returns how many were beyond.
    std::uint32_t ResolveMaterials(SceneNode& node);
    // Draws every root at sceneMs under the current projection and modelview. With culling, a
    // mesh whose box lies outside the view only sets up its texturing, and a closed mesh is
    // drawn with face culling on unless the view forbids it (ViewVolume::AllowsFaceCulling).
    // Where the depth test keeps the nearest surface and nothing is blended, the meshes are
    // drawn nearest first, each with the matrix its node gives it; two meshes change places
    // only when their depths cannot meet. Afterwards texturing is as the file's last mesh set
    // it, and the modelview is the caller's. Face culling, the cull face and the front face are
    // left at the GL defaults (the show's state) when they were; with face culling already on,
    // closed meshes are drawn like others.
    SceneDrawCounts Draw(float sceneMs) const;
};
