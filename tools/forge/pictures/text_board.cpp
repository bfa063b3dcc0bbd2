// Text boards for scene materials (names, banners, labels): Pango lays the lines out with
// a system font, Cairo paints them over a vertical gradient.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <string>

#include "pictures/texture_image.h"

namespace forge::scenery {

// Renders centred lines of text on a gradient and returns them as packed RGB. A first pass shrinks
// each line towards the width limit and adds up the heights; only then is the top of the block
// known, so the layouts are kept for a second pass that draws and releases them. The Cairo pixels
// are copied out last, before the surface that owns them is destroyed. With no lines the result is
// the bare gradient.
Image TextBoardTexture(int width, int height, const std::vector<std::string>& lines, Rgb ink,
                       Rgb top, Rgb bottom, const char* font) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);

    // First line takes about half the height, the others share the rest.
    const int count = static_cast<int>(lines.size());
    std::vector<int> sizes;
    std::vector<PangoLayout*> layouts;
    int total = 0;
    for (int i = 0; i < count; ++i) {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        // For a height of 256 and four lines, the first starts at 107 px and the others at 25 px
        // each.
        const double share = i == 0 ? (count == 1 ? 0.6 : 0.42) : 0.3 / std::max(1, count - 1);
        int px = std::max(6, static_cast<int>(height * share));
        int w = 0, h = 0;
        for (;;) {
            const std::string desc = std::string(font) + " " + std::to_string(px) + "px";
            PangoFontDescription* fd = pango_font_description_from_string(desc.c_str());
            pango_layout_set_font_description(layout, fd);
            pango_font_description_free(fd);
            pango_layout_set_text(layout, lines[i].c_str(), -1);
            pango_layout_get_pixel_size(layout, &w, &h);
            if (w <= width * 0.9 || px <= 6) break;
            // Steps such as 107, 96, 86 end at exactly 6, since 7 * 9 / 10 is 6; a line still too
            // wide there is kept as it is.
            px = px * 9 / 10;
        }
        layouts.push_back(layout);
        sizes.push_back(h);
        total += h;
    }
    int y = (height - total) / 2;
    cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
    for (int i = 0; i < count; ++i) {
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layouts[i], &w, &h);
        cairo_move_to(cr, (width - w) / 2.0, y);
        pango_cairo_show_layout(cr, layouts[i]);
        // The same pixel height that went into total, so the block stays centred.
        y += h;
        g_object_unref(layouts[i]);
    }
    cairo_surface_flush(surface);

    Image img(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int py = 0; py < height; ++py) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + py * stride);
        for (int px = 0; px < width; ++px) {
            const std::uint32_t p = row[px];
            // Image rows are packed at three bytes a pixel, while Cairo's use four and step by
            // stride.
            const std::size_t i = (static_cast<std::size_t>(py) * width + px) * 3;
            img.rgb[i] = static_cast<std::uint8_t>(p >> 16);
            img.rgb[i + 1] = static_cast<std::uint8_t>(p >> 8);
            img.rgb[i + 2] = static_cast<std::uint8_t>(p);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return img;
}

}  // namespace forge::scenery
