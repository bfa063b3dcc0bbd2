// Cairo surface set-up, Pango text layout and the conversion to an RgbImage.
#include "pictures/canvas.h"

#include <pango/pangocairo.h>

namespace forge {

// Opens a Cairo image surface, lets callers draw on it in view units and copies the pixels out as
// RGB. The scale set here maps view to texture: a 1024 x 768 view on a 1024 x 1024 surface
// stretches y by 4/3 and leaves x alone. Text goes from MakeLayout through TextPath into the
// current path, which Text and LogoText then paint. All drawing shares one context, so the source
// colour and line settings one call leaves behind are what the next one finds.
Canvas::Canvas(int texWidth, int texHeight, double viewWidth, double viewHeight)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, texWidth, texHeight)),
      cr_(cairo_create(surface_)),
      viewWidth_(viewWidth),
      viewHeight_(viewHeight) {
    cairo_scale(cr_, texWidth / viewWidth, texHeight / viewHeight);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_paint(cr_);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::VerticalGradient(double r0, double g0, double b0, double r1, double g1, double b1) {
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, viewHeight_);
    cairo_pattern_add_color_stop_rgb(gradient, 0, r0, g0, b0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, r1, g1, b1);
    // The context takes its own reference, so the pattern can be released below, yet it stays the
    // current source until another is set.
    cairo_set_source(cr_, gradient);
    cairo_paint(cr_);
    cairo_pattern_destroy(gradient);
}

namespace {

// The caller owns the returned layout and must unref it.
PangoLayout* MakeLayout(const std::string& text, const std::string& font) {
    // The layout is made in a context of its own with no transform, so glyph metrics are those
    // of view units; the canvas's (often non-uniform) scale then applies to the outlines alone.
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    // Keeps advances from being rounded to whole pixels, so widths follow the font size evenly.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    PangoLayout* layout = pango_layout_new(context);
    g_object_unref(context);

    PangoFontDescription* description = pango_font_description_from_string(font.c_str());
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

}  // namespace

TextSize Canvas::Measure(const std::string& text, const std::string& font) {
    PangoLayout* layout = MakeLayout(text, font);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    g_object_unref(layout);
    // Pango counts 1024 units to one view unit, so 51200 becomes 50.0; dividing as double keeps
    // the fraction.
    return {double(width) / PANGO_SCALE, double(height) / PANGO_SCALE};
}

TextSize Canvas::TextPath(const std::string& text, const std::string& font, double x, double y,
                          Align align) {
    PangoLayout* layout = MakeLayout(text, font);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    const double w = double(width) / PANGO_SCALE;
    const double h = double(height) / PANGO_SCALE;
    // With x 512 and a width of 300, left is 512, 362 or 212 for Left, Centre and Right.
    const double left = align == Align::Left ? x : align == Align::Centre ? x - w / 2 : x - w;
    // Earlier pieces of the path are kept; Text and LogoText clear it first because they want the
    // text alone.
    cairo_move_to(cr_, left, y);
    pango_cairo_layout_path(cr_, layout);
    g_object_unref(layout);
    return {w, h};
}

void Canvas::LogoText(const std::string& text, const std::string& font, double x, double y,
                      double outlineWidth, const double (&outline)[4], double gradientTop,
                      double gradientBottom) {
    cairo_new_path(cr_);
    TextPath(text, font, x, y, Align::Centre);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr_, outlineWidth);
    cairo_set_source_rgba(cr_, outline[0], outline[1], outline[2], outline[3]);
    // Keeps the path for the fill, which then covers the inner half of the stroke: a width of 8
    // leaves about 4 units of outline outside the letters.
    cairo_stroke_preserve(cr_);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, gradientTop, 0, gradientBottom);
    cairo_pattern_add_color_stop_rgb(fill, 0, 1, 0.95, 0.55);
    cairo_pattern_add_color_stop_rgb(fill, 1, 1, 0.35, 0.6);
    cairo_set_source(cr_, fill);
    cairo_fill(cr_);
    cairo_pattern_destroy(fill);
}

TextSize Canvas::Text(const std::string& text, const std::string& font, double x, double y,
                      Align align) {
    cairo_new_path(cr_);
    const TextSize size = TextPath(text, font, x, y, align);
    cairo_fill(cr_);
    return size;
}

RgbImage Canvas::ToImage() const {
    cairo_surface_flush(surface_);
    const int w = cairo_image_surface_get_width(surface_);
    const int h = cairo_image_surface_get_height(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    RgbImage image(w, h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            // RGB24 pixels are native-endian 32-bit words with red in bits 16 to 23, so the shifts
            // hold on either byte order: 0x00FF8040 gives 255, 128, 64.
            p[0] = std::uint8_t(row[x] >> 16);
            p[1] = std::uint8_t(row[x] >> 8);
            p[2] = std::uint8_t(row[x]);
        }
    }
    return image;
}

}  // namespace forge
