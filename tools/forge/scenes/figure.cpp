// Blocky figures: boxes for legs, body, arms and head, coloured through atlas swatches.
#include "scenes/figure.h"

namespace forge::scenery {
namespace {

// People are built from axis-aligned boxes appended to a caller's mesh, and all their colours come
// from one shared picture. The swatch index links the two halves: the atlas painter puts colour s
// in a cell, and the UV window chosen before a box points at that same cell, so table order,
// painter and window arithmetic must change together. Each builder saves the mesh's placement,
// installs its own scaled one, alternates swatch choice with boxes, then puts the placement back.
const Rgb kSwatches[16] = {
    {0.80f, 0.15f, 0.15f}, {0.15f, 0.35f, 0.80f}, {0.15f, 0.60f, 0.25f}, {0.90f, 0.75f, 0.15f},
    {0.15f, 0.15f, 0.17f}, {0.60f, 0.20f, 0.65f}, {0.95f, 0.50f, 0.10f}, {0.85f, 0.85f, 0.85f},
    {0.25f, 0.65f, 0.70f}, {0.45f, 0.45f, 0.50f}, {0.18f, 0.25f, 0.45f}, {0.20f, 0.20f, 0.22f},
    {0.45f, 0.35f, 0.25f}, {0.90f, 0.72f, 0.58f}, {0.55f, 0.38f, 0.26f}, {0.22f, 0.15f, 0.10f},
};

}  // namespace

Image FigureAtlas() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Swatch s sits in column s % 4 and row s / 4 counted from the bottom (t = 0).
            const int s = (x / 64) + 4 * (3 - y / 64);
            // The noise runs over 256 / 8 = 32 lattice cells, equal to its period, so the grain
            // also tiles across the picture's edges. It varies the brightness from 0.88 to 1.08 of
            // the swatch colour.
            const float n = TileNoise(x / 8.0f, y / 8.0f, 32, 77u);
            img.Set(x, y, Scale(kSwatches[s], 0.88f + 0.2f * n));
        }
    }
    return img;
}

void UseSwatch(MeshBuilder& mesh, int swatch) {
    // Inset so that mipmapped texels of the neighbour never bleed in.
    const float u0 = (swatch % 4) * 0.25f + 0.06f, v0 = (swatch / 4) * 0.25f + 0.06f;
    mesh.SetUvWindow({u0, v0}, {u0 + 0.13f, v0 + 0.13f});
}

void AddArm(MeshBuilder& mesh, const Xform& at, const FigureLook& look) {
    const Xform saved = mesh.GetXform();
    Xform x = at;
    // Only the axes are scaled, so the shoulder joint stays where the caller put it. The given
    // placement replaces the mesh's current one and is not combined with it.
    x.ax = x.ax * look.height;
    x.ay = x.ay * look.height;
    x.az = x.az * look.height;
    mesh.SetXform(x);
    UseSwatch(mesh, look.shirt);
    mesh.Box({-0.45f, -3.2f, -0.5f}, {0.45f, 0.4f, 0.5f});
    UseSwatch(mesh, look.skin);
    mesh.Box({-0.4f, -5.2f, -0.45f}, {0.4f, -3.2f, 0.45f});
    mesh.SetXform(saved);
    // The window is reset, not restored, so a caller using its own window must set it again
    // afterwards.
    mesh.ResetUvWindow();
}

void AddStandingFigure(MeshBuilder& mesh, const Xform& at, const FigureLook& look, Arms arms) {
    const Xform saved = mesh.GetXform();
    Xform x = at;
    x.ax = x.ax * look.height;
    x.ay = x.ay * look.height;
    x.az = x.az * look.height;
    mesh.SetXform(x);
    UseSwatch(mesh, look.trousers);
    if (look.far) {
        mesh.Box({-1.7f, 0.0f, -0.8f}, {1.7f, 8.0f, 0.8f});
    } else {
        mesh.Box({-1.7f, 0.0f, -0.8f}, {-0.15f, 8.0f, 0.8f});
        mesh.Box({0.15f, 0.0f, -0.8f}, {1.7f, 8.0f, 0.8f});
    }
    UseSwatch(mesh, look.shirt);
    mesh.Box({-2.1f, 8.0f, -1.1f}, {2.1f, 14.0f, 1.1f});
    // Arms take the shirt swatch over their whole length and touch the body at x = ±2.1. With
    // kNone nothing is added here.
    if (arms == Arms::kUp) {
        mesh.Box({-3.0f, 13.0f, -0.5f}, {-2.1f, 18.5f, 0.5f});
        mesh.Box({2.1f, 13.0f, -0.5f}, {3.0f, 18.5f, 0.5f});
    } else if (arms == Arms::kDown) {
        mesh.Box({-3.0f, 8.6f, -0.5f}, {-2.1f, 13.9f, 0.5f});
        mesh.Box({2.1f, 8.6f, -0.5f}, {3.0f, 13.9f, 0.5f});
    }
    UseSwatch(mesh, look.skin);
    mesh.Box({-1.05f, 14.2f, -1.1f}, {1.05f, 16.6f, 1.0f});
    UseSwatch(mesh, 15);
    mesh.Box({-1.15f, 16.4f, -1.2f}, {1.15f, 17.2f, 1.2f});
    // The hair at the back is narrower than the cap: boxes that share an edge would leave the
    // mesh open.
    mesh.Box({-1.1f, 14.6f, 1.0f}, {1.1f, 16.4f, 1.2f});
    mesh.SetXform(saved);
    mesh.ResetUvWindow();
}

void AddSeatedFigure(MeshBuilder& mesh, const Xform& at, const FigureLook& look) {
    const Xform saved = mesh.GetXform();
    Xform x = at;
    x.ax = x.ax * look.height;
    x.ay = x.ay * look.height;
    x.az = x.az * look.height;
    mesh.SetXform(x);
    UseSwatch(mesh, look.trousers);
    // Thighs forward from the seat, shins down to the floor.
    if (look.far) {
        mesh.Box({-1.7f, 4.8f, -4.5f}, {1.7f, 6.3f, 0.8f});
        // Shins are 0.1 narrower than the thighs on each side, so the boxes meet at the knee
        // without sharing corners.
        mesh.Box({-1.6f, 0.0f, -4.5f}, {1.6f, 4.8f, -3.2f});
    } else {
        mesh.Box({-1.7f, 4.8f, -4.5f}, {-0.15f, 6.3f, 0.8f});
        mesh.Box({0.15f, 4.8f, -4.5f}, {1.7f, 6.3f, 0.8f});
        mesh.Box({-1.6f, 0.0f, -4.5f}, {-0.25f, 4.8f, -3.2f});
        mesh.Box({0.25f, 0.0f, -4.5f}, {1.6f, 4.8f, -3.2f});
    }
    UseSwatch(mesh, look.shirt);
    // From here up the boxes repeat the standing figure's body, head and hair 1.7 lower, with the
    // head 0.1 further forward and the body 0.1 further back.
    mesh.Box({-2.1f, 6.3f, -1.0f}, {2.1f, 12.3f, 1.2f});
    // Forearms reach to the keyboard.
    mesh.Box({-3.0f, 8.2f, -4.0f}, {-2.1f, 9.1f, 0.6f});
    mesh.Box({2.1f, 8.2f, -4.0f}, {3.0f, 9.1f, 0.6f});
    UseSwatch(mesh, look.skin);
    mesh.Box({-1.05f, 12.5f, -1.2f}, {1.05f, 14.9f, 0.9f});
    UseSwatch(mesh, 15);
    mesh.Box({-1.15f, 14.7f, -1.3f}, {1.15f, 15.5f, 1.1f});
    mesh.Box({-1.1f, 12.9f, 0.9f}, {1.1f, 14.7f, 1.1f});
    mesh.SetXform(saved);
    mesh.ResetUvWindow();
}

}  // namespace forge::scenery
