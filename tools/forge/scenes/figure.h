// Simple blocky people for the party place: standing, seated at a computer, or cheering with
// raised arms. All parts come from one atlas picture (clothes, skin, hair), so a whole crowd
// is one material.
#pragma once

#include <cstdint>

#include "pictures/texture_image.h"
#include "scenes/mesh_builder.h"

namespace forge::scenery {

// The atlas: a 4 × 4 grid of swatches. Shirts 0..9, trousers 10..12, skin 13..14, hair 15.
Image FigureAtlas();
constexpr int kShirtSwatches = 10;

struct FigureLook {
    int shirt = 0;
    int trousers = 10;
    int skin = 13;
    float height = 1.0f;  // scale of the whole figure (1: about 17 units)
    // Fewer parts, for figures no camera comes near: the legs (and a seated figure's thighs)
    // are one block each instead of two.
    bool far = false;
};

// Nearer than this to some camera eye, a figure keeps all its parts (scene units).
constexpr float kFarFigureDistance = 70.0f;

// Every part is a whole box, so a mesh of figures is closed and the show culls the faces
// turned away, those on the floor and those against the body with them.
// How a standing figure holds its arms; kNone leaves them off, for arms that move as nodes of
// their own (AddArm).
enum class Arms { kDown, kUp, kNone };
// Feet at the placement's origin, facing −z. Parts go into `mesh` through its own placement.
void AddStandingFigure(MeshBuilder& mesh, const Xform& at, const FigureLook& look,
                       Arms arms = Arms::kDown);
// Seated on a chair whose seat top is at the origin's height + 4.8, facing −z with the hands
// forward on a desk.
void AddSeatedFigure(MeshBuilder& mesh, const Xform& at, const FigureLook& look);
// One arm, hanging from the shoulder joint at the placement's origin, along −y.
void AddArm(MeshBuilder& mesh, const Xform& at, const FigureLook& look);
// Swatch window in the atlas.
void UseSwatch(MeshBuilder& mesh, int swatch);

}  // namespace forge::scenery
