// The view a scene is drawn into, read from GL once per Scene::Draw: the six planes of the view
// volume and the near rectangle in eye coordinates, whether the projection mirrors, and whether
// the depth test lets the nearest surface win. Meshes are tested against it with
// the current modelview matrix (column-major, as glGetFloatv gives it), in their own
// coordinates. Every test errs towards drawing: it answers "outside" or "may cull" only when
// the answer holds with room to spare for rounding.
#pragma once

#include "scene/mesh.h"

class ViewVolume {
  public:
    // Reads the projection matrix and the depth and face-culling state; needs a current GL
    // context.
    static ViewVolume FromCurrentState();

    // True when box lies wholly on the outer side of one plane of the view volume, so that
    // nothing inside it can reach a pixel. False for a modelview that is not affine.
    bool Excludes(const float* modelview, const MeshBox& box) const;
    // Whether the faces hidden behind closed surfaces may be culled under this modelview:
    // the depth test keeps the nearest surface, the caller has not enabled face culling, the
    // transformation is affine and not flat, and no closed surface's box comes near the near
    // rectangle (so every line of sight starts outside every closed surface).
    bool AllowsFaceCulling(const float* modelview, const std::vector<MeshBox>& closed) const;
    // True when faces that look at the viewer are wound clockwise on screen: a mirroring
    // modelview or projection. Meaningful where AllowsFaceCulling holds.
    bool Mirrors(const float* modelview) const;

  private:
    double planes_[6][4] = {};  // a·x + b·y + c·z + d ≥ 0 inside, in eye coordinates
    double nearMin_[3] = {}, nearMax_[3] = {};  // box around the near rectangle, eye coordinates
    bool nearKnown_ = false;                    // the projection could be inverted
    bool projectionMirrors_ = false;            // faces that look at the viewer show clockwise
    bool handednessKnown_ = false;
    bool depthKeepsNearest_ = false;
    bool callerCulls_ = false;
};
