// The view a scene is drawn into, read from GL once per Scene::Draw: the six planes of the view
// volume and the near rectangle in eye coordinates, whether the projection mirrors, whether
// the depth test lets the nearest surface win, and how finely the depth buffer tells depths
// apart. Meshes are tested against it with
// the current modelview matrix (column-major, as glGetFloatv gives it), in their own
// coordinates. Every test errs towards drawing: it answers "outside" or "may cull" only when
// the answer holds with room to spare for rounding.
#pragma once

#include "scene/mesh.h"

// Depths in normalised device coordinates, −1 at the near plane and 1 at the far one.
struct DepthSpan {
    double nearest;
    double farthest;
};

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
    // True when the picture depends on the order of drawing only where surfaces meet at one
    // depth value: the depth test keeps the nearest surface and nothing is blended.
    bool KeepsNearest() const { return depthKeepsNearest_; }
    // The depths box can reach under modelview, widened by a few steps of the depth buffer, so
    // that two meshes whose spans do not overlap never write the same depth value to a pixel.
    // The whole range, from −infinity to infinity, when the box comes near the eye's plane or
    // the projection is not one whose depth follows the distance along the line of sight alone.
    DepthSpan Depths(const float* modelview, const MeshBox& box) const;

  private:
    double planes_[6][4] = {};  // a·x + b·y + c·z + d ≥ 0 inside, in eye coordinates
    double nearMin_[3] = {}, nearMax_[3] = {};  // box around the near rectangle, eye coordinates
    bool nearKnown_ = false;                    // the projection could be inverted
    bool projectionMirrors_ = false;            // faces that look at the viewer show clockwise
    bool handednessKnown_ = false;
    bool depthKeepsNearest_ = false;
    // Rows 2 and 3 of the projection, which give clip z and w, when both depend on the eye's
    // z alone; depthKnown_ false otherwise.
    double clipZ_[2] = {}, clipW_[2] = {};
    bool depthKnown_ = false;
    double depthStep_ = 0.0;  // a step of the depth buffer in device coordinates
    bool callerCulls_ = false;
};
