// The loading screen's background, its 21 progress gauges and the opening picture made of both.
#include <cmath>
#include <string>

#include "pictures/pictures.h"

namespace forge {
namespace {

// The gauge's square on the 1024 x 768 layout.
constexpr double kGaugeX = 464, kGaugeY = 321, kGaugeSize = 96;
constexpr double kGaugeCx = kGaugeX + kGaugeSize / 2, kGaugeCy = kGaugeY + kGaugeSize / 2;

// Everything of the loading screen but the gauge's moving parts, in 1024 x 768 view units.
void DrawLoaderArt(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    DrawPartyBackdrop(canvas, 1024, 768, 500);
    canvas.LogoText("Partyplace", "DejaVu Sans Bold 96px", 512, 90, 8, {0.1, 0, 0.15, 0.9}, 90,
                    180);

    // The gauge's bezel: a dark disc inside a glowing ring, so the square sits on the art.
    cairo_arc(cr, kGaugeCx, kGaugeCy, 66, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.05, 0.02, 0.09);
    cairo_fill(cr);
    cairo_set_line_width(cr, 4);
    cairo_arc(cr, kGaugeCx, kGaugeCy, 62, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.9, 0.35, 0.8);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 10);
    cairo_arc(cr, kGaugeCx, kGaugeCy, 62, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.9, 0.35, 0.8, 0.2);
    cairo_stroke(cr);
    // The track the progress arc fills.
    cairo_set_line_width(cr, 9);
    cairo_arc(cr, kGaugeCx, kGaugeCy, 38, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.16, 0.1, 0.24);
    cairo_stroke(cr);

    cairo_set_source_rgb(cr, 0.95, 0.85, 1.0);
    canvas.Text("loading the party", "DejaVu Sans 26px", 512, 460, Align::Centre);
    cairo_set_source_rgba(cr, 0.95, 0.85, 1.0, 0.6);
    canvas.Text("sound on, lights off", "DejaVu Sans Oblique 18px", 512, 700, Align::Centre);
}

void DrawGaugeProgress(Canvas& canvas, int percent) {
    cairo_t* cr = canvas.cr();
    if (percent > 0) {
        const double start = -M_PI / 2, end = start + 2 * M_PI * percent / 100.0;
        cairo_set_line_width(cr, 9);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_new_path(cr);
        cairo_arc(cr, kGaugeCx, kGaugeCy, 38, start, end);
        cairo_pattern_t* colour =
            cairo_pattern_create_linear(kGaugeX, kGaugeY, kGaugeX + 96, kGaugeY + 96);
        cairo_pattern_add_color_stop_rgb(colour, 0, 0.3, 0.95, 1.0);
        cairo_pattern_add_color_stop_rgb(colour, 1, 1.0, 0.35, 0.85);
        cairo_set_source(cr, colour);
        cairo_stroke(cr);
        cairo_pattern_destroy(colour);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    const std::string label = std::to_string(percent) + "%";
    const TextSize size = canvas.Measure(label, "DejaVu Sans Bold 20px");
    canvas.Text(label, "DejaVu Sans Bold 20px", kGaugeCx, kGaugeCy - size.height / 2,
                Align::Centre);
}

}  // namespace

RgbImage DrawLoaderBackground() {
    Canvas canvas(1024, 768);
    DrawLoaderArt(canvas);
    return canvas.ToImage();
}

RgbImage DrawProgressGauge(int percent) {
    Canvas canvas(96, 96);
    cairo_translate(canvas.cr(), -kGaugeX, -kGaugeY);
    DrawLoaderArt(canvas);
    DrawGaugeProgress(canvas, percent);
    return canvas.ToImage();
}

RgbImage DrawOpeningPicture() {
    Canvas canvas(1024, 1024, 1024, 768);
    DrawLoaderArt(canvas);
    DrawGaugeProgress(canvas, 100);
    return canvas.ToImage();
}

}  // namespace forge
