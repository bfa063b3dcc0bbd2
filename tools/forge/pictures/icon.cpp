// The program's desktop icon: a striped sun going down behind a glowing grid floor, on a tile
// with rounded corners and a transparent surround. Drawn as vectors on a 256-unit square at every
// size a desktop asks for, so the small ones stay sharp instead of being scaled down.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "forge.h"

namespace forge {
namespace {

// The hicolor sizes the desktop entry and the software centres look up.
constexpr int kIconSizes[] = {48, 64, 128, 256};

constexpr double kUnits = 256;     // the drawing's square, scaled to each size
constexpr double kHorizonY = 156;  // where the sun sets and the floor begins
constexpr double kPi = 3.14159265358979323846;

void TilePath(cairo_t* cr) {
    // Inset as the hicolor icons are, so the tile looks as large as its neighbours in a menu.
    const double left = 12, top = 12, size = kUnits - 24, radius = 44;
    cairo_new_path(cr);
    cairo_arc(cr, left + size - radius, top + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, left + size - radius, top + size - radius, radius, 0, kPi / 2);
    cairo_arc(cr, left + radius, top + size - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, left + radius, top + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void DrawSky(cairo_t* cr) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kHorizonY);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.05, 0.03, 0.16);
    cairo_pattern_add_color_stop_rgb(sky, 0.65, 0.20, 0.05, 0.32);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.60, 0.14, 0.45);
    cairo_set_source(cr, sky);
    cairo_rectangle(cr, 0, 0, kUnits, kHorizonY);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
}

// The sun is whole at the top and cut by bands that thicken toward the horizon; the bands let
// the sky show through, which keeps the sun readable at 48 pixels.
void DrawSun(cairo_t* cr) {
    const double cx = kUnits / 2, cy = kHorizonY - 6, radius = 78;
    cairo_save(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, kUnits, 104);
    const double bandTops[] = {104, 118, 131, 143};
    const double gaps[] = {5, 6, 7, 8};
    for (int i = 0; i < 4; ++i) {
        const double top = bandTops[i] + gaps[i];
        const double bottom = i + 1 < 4 ? bandTops[i + 1] : kHorizonY;
        cairo_rectangle(cr, 0, top, kUnits, bottom - top);
    }
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, cy - radius, 0, kHorizonY);
    cairo_pattern_add_color_stop_rgb(fill, 0, 1, 0.95, 0.50);
    cairo_pattern_add_color_stop_rgb(fill, 1, 1, 0.30, 0.58);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    cairo_restore(cr);
}

void DrawFloor(cairo_t* cr) {
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, kHorizonY, 0, kUnits);
    cairo_pattern_add_color_stop_rgb(ground, 0, 0.14, 0.03, 0.22);
    cairo_pattern_add_color_stop_rgb(ground, 1, 0.02, 0.01, 0.06);
    cairo_set_source(cr, ground);
    cairo_rectangle(cr, 0, kHorizonY, kUnits, kUnits - kHorizonY);
    cairo_fill(cr);

    // Rays from the vanishing point and cross lines closing in on the horizon.
    const double cx = kUnits / 2, depth = kUnits - kHorizonY;
    cairo_set_line_width(cr, 3.5);
    cairo_set_source_rgb(cr, 0.20, 0.85, 1.0);
    for (int i = -6; i <= 6; ++i) {
        cairo_move_to(cr, cx + i * 6, kHorizonY);
        cairo_line_to(cr, cx + i * 44, kUnits);
    }
    for (int i = 1; i <= 4; ++i) {
        const double y = kHorizonY + depth * std::pow(i / 4.0, 1.8);
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, kUnits, y);
    }
    cairo_stroke(cr);

    cairo_set_line_width(cr, 4);
    cairo_set_source_rgb(cr, 1, 0.55, 0.80);
    cairo_move_to(cr, 0, kHorizonY);
    cairo_line_to(cr, kUnits, kHorizonY);
    cairo_stroke(cr);
}

void DrawIcon(cairo_t* cr) {
    cairo_save(cr);
    TilePath(cr);
    cairo_clip(cr);
    DrawSky(cr);
    DrawSun(cr);
    DrawFloor(cr);
    cairo_restore(cr);

    // A faint rim keeps the tile's edge visible on dark panels.
    TilePath(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_stroke(cr);
}

// Cairo writes the PNG itself: the forge's DevIL writer has no alpha, and Cairo's PNG carries no
// time stamp, so the same pixels give the same bytes.
bool WriteIcon(int sizePx, const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sizePx, sizePx);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, sizePx / kUnits, sizePx / kUnits);
    DrawIcon(cr);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) std::fprintf(stderr, "forge: %s: could not write the icon\n", path.c_str());
    return ok;
}

}  // namespace

bool ForgeIcons(const std::string& iconDir) {
    bool ok = true;
    for (const int size : kIconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        ok = WriteIcon(size, iconDir + "/hicolor/" + name + "/apps/partyplace.png") && ok;
    }
    return ok;
}

}  // namespace forge
