// The show's title and the four credit lines, each a picture added over the frame and a mask
// that first cuts the lettering (with a dark rim) out of the frame.
#include <algorithm>
#include <string>

#include "pictures/pictures.h"

namespace forge {
namespace {

// Lettering is drawn twice from the same path: filled with a warm gradient on black for the
// picture, and filled and stroked in black on white for the mask, so the rim stays dark.
void PaintLettering(Canvas& picture, Canvas& mask, double top, double bottom, double rimWidth) {
    cairo_t* cr = picture.cr();
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgb(fill, 0, 1.0, 0.97, 0.7);
    cairo_pattern_add_color_stop_rgb(fill, 0.55, 1.0, 0.6, 0.3);
    cairo_pattern_add_color_stop_rgb(fill, 1, 0.95, 0.25, 0.6);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);

    cairo_t* m = mask.cr();
    cairo_set_source_rgb(m, 0, 0, 0);
    cairo_set_line_width(m, rimWidth);
    cairo_set_line_join(m, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(m);
    cairo_fill(m);
}

}  // namespace

TitlePair DrawShowTitle(int rectWidth, int rectHeight) {
    // Stored at 512 x 256 and stretched into its rectangle on screen.
    const double w = rectWidth, h = rectHeight;
    Canvas picture(512, 256, w, h);
    Canvas mask(512, 256, w, h);
    cairo_set_source_rgb(mask.cr(), 1, 1, 1);
    cairo_paint(mask.cr());

    const std::string font = "DejaVu Sans Bold 92px";
    const TextSize size = picture.Measure("Partyplace", font);
    const double scale = std::min(1.0, (w - 24) / size.width);
    const std::string fitted = "DejaVu Sans Bold " + std::to_string(int(92 * scale)) + "px";
    const double top = 60;
    for (Canvas* canvas : {&picture, &mask}) {
        cairo_new_path(canvas->cr());
        canvas->TextPath("Partyplace", fitted, w / 2, top, Align::Centre);
        canvas->TextPath("a party in real time", "DejaVu Sans Bold 26px", w / 2, 200,
                         Align::Centre);
        cairo_rectangle(canvas->cr(), 60, 184, w - 120, 5);
    }
    PaintLettering(picture, mask, top, 240, 10);
    return {picture.ToImage(), mask.ToImage()};
}

TitlePair DrawCreditLine(const std::string& role, const std::string& name, int rectWidth,
                         int rectHeight) {
    // Stored at 1024 x 64 and stretched into its rectangle on screen.
    const double w = rectWidth, h = rectHeight;
    Canvas picture(1024, 64, w, h);
    Canvas mask(1024, 64, w, h);
    cairo_set_source_rgb(mask.cr(), 1, 1, 1);
    cairo_paint(mask.cr());

    const std::string text = role + "  " + name;
    int px = int(h * 0.72);
    while (px > 8 &&
           picture.Measure(text, "DejaVu Sans Bold " + std::to_string(px) + "px").width > w - 16)
        --px;
    const std::string roleFont = "DejaVu Sans " + std::to_string(px) + "px";
    const std::string nameFont = "DejaVu Sans Bold " + std::to_string(px) + "px";
    const double roleWidth = picture.Measure(role + "  ", roleFont).width;
    const double nameWidth = picture.Measure(name, nameFont).width;
    const double left = (w - roleWidth - nameWidth) / 2;
    const double top = (h - picture.Measure(text, nameFont).height) / 2;
    for (Canvas* canvas : {&picture, &mask}) {
        cairo_new_path(canvas->cr());
        canvas->TextPath(role + "  ", roleFont, left, top, Align::Left);
        canvas->TextPath(name, nameFont, left + roleWidth, top, Align::Left);
    }
    PaintLettering(picture, mask, top, top + px * 1.1, 5);
    return {picture.ToImage(), mask.ToImage()};
}

}  // namespace forge
