// The party backdrop shared by the dialog banner and the loading screen: a night gradient, a
// glowing horizon and a grid floor running into the distance.
#include <algorithm>
#include <cmath>

#include "pictures/pictures.h"

namespace forge {

void DrawPartyBackdrop(Canvas& canvas, double width, double height, double horizonY) {
    cairo_t* cr = canvas.cr();
    const double w = width, h = height;

    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, horizonY);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.03, 0.02, 0.10);
    cairo_pattern_add_color_stop_rgb(sky, 0.7, 0.16, 0.04, 0.26);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.55, 0.12, 0.42);
    cairo_set_source(cr, sky);
    cairo_rectangle(cr, 0, 0, w, horizonY);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);

    cairo_pattern_t* ground = cairo_pattern_create_linear(0, horizonY, 0, h);
    cairo_pattern_add_color_stop_rgb(ground, 0, 0.10, 0.02, 0.16);
    cairo_pattern_add_color_stop_rgb(ground, 1, 0.01, 0.01, 0.04);
    cairo_set_source(cr, ground);
    cairo_rectangle(cr, 0, horizonY, w, h - horizonY);
    cairo_fill(cr);
    cairo_pattern_destroy(ground);

    // Grid floor: rays from a vanishing point on the horizon and lines closing in toward it.
    const double cx = w / 2, depth = h - horizonY;
    cairo_set_line_width(cr, std::max(1.0, w / 600));
    cairo_set_source_rgba(cr, 0.95, 0.25, 0.75, 0.55);
    for (int i = -16; i <= 16; ++i) {
        cairo_move_to(cr, cx, horizonY);
        cairo_line_to(cr, cx + i * w / 8, h + depth);
    }
    for (int i = 1; i <= 12; ++i) {
        const double y = horizonY + depth * std::pow(i / 12.0, 2.2);
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
    }
    cairo_stroke(cr);

    // Horizon glow.
    cairo_pattern_t* glow =
        cairo_pattern_create_linear(0, horizonY - depth * 0.25, 0, horizonY + depth * 0.1);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.5, 0.6, 0);
    cairo_pattern_add_color_stop_rgba(glow, 0.75, 1, 0.6, 0.7, 0.45);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.5, 0.6, 0);
    cairo_set_source(cr, glow);
    cairo_rectangle(cr, 0, horizonY - depth * 0.25, w, depth * 0.35);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);

    // A few fixed stars.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    for (int i = 0; i < 60; ++i) {
        const double x = std::fmod(i * 397.13, 1.0 * 1000) / 1000 * w;
        const double y = std::fmod(i * 211.77 + 31, 1.0 * 1000) / 1000 * horizonY * 0.8;
        cairo_arc(cr, x, y, w / 900 + (i % 3) * w / 2500, 0, 6.2832);
        cairo_fill(cr);
    }
}

}  // namespace forge
