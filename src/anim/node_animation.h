// The animation of one scene node: up to three key tracks (translation, rotation, scaling),
// each absent when the scene file holds no keys for it. Apply multiplies M·T·R·S onto the
// current OpenGL matrix; the caller saves and restores the matrix around the node.
#pragma once

#include <memory>

#include "anim/key_track.h"

class BinaryReader;

class NodeAnimation {
  public:
    std::unique_ptr<KeyTrack> positionTrack;
    std::unique_ptr<KeyTrack> rotationTrack;
    std::unique_ptr<KeyTrack> scaleTrack;

    // Reads one animation block of a scene file and creates a track for each kind with at
    // least one key; rotation keys are accumulated (each relative to the one before).
    // False when the file ended inside the block; the keys read completely are kept.
    bool Read(BinaryReader& reader);
    // sceneMs is truncated toward zero to whole milliseconds (1999.9 is evaluated at 1999).
    void Apply(float sceneMs) const;
};
