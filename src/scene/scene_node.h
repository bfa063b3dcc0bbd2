// One node of a scene: an optional object (mesh or dummy), its animation and its children.
// Drawing pushes the matrix, applies the animation, draws the mesh and the children inside it,
// and pops, so a child moves with its parent and siblings do not affect each other.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "anim/node_animation.h"
#include "scene/mesh.h"

class BinaryReader;
// What reading found wrong beyond a short file; Scene::Parse turns each kind into one warning.
struct SceneReadReport {
    bool depthCut = false;           // nodes deeper than the limit were read and dropped
    std::uint32_t droppedFaces = 0;  // faces with an index out of range
};

class SceneNode {
  public:
    static constexpr std::uint8_t kMeshType = 1;
    static constexpr std::uint8_t kDummyType = 2;

    std::uint8_t type = 0;  // 1 mesh, 2 dummy, anything else: no object
    std::unique_ptr<SceneObject> object;
    std::unique_ptr<NodeAnimation> animation;  // every node read from a file has one
    std::vector<SceneNode> children;

    std::uint16_t childCount() const { return static_cast<std::uint16_t>(children.size()); }
    // The node's Mesh when type is 1, else null.
    Mesh* mesh() const;

    // Reads one node record with its subtree. depthLimit counts this node's level: at 1 its
    // children are read but not kept. False when the file ended inside the record or its
    // subtree: the node is then incomplete and its caller drops it.
    bool Read(BinaryReader& reader, std::uint32_t depthLimit, SceneReadReport& report);
    // MeasureShape and BuildList for every mesh of the subtree.
    void BuildLists();
    // sceneMs: milliseconds on the time axis of the scene's keys.
    void Draw(float sceneMs, SceneDrawPass& pass) const;
};
