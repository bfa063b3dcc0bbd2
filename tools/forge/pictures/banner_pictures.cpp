// The mode dialog's banner and the party's welcome screen on the big screen.
#include <cmath>

#include "pictures/pictures.h"

namespace forge {

RgbImage DrawSetupBanner() {
    Canvas canvas(400, 200);
    cairo_t* cr = canvas.cr();
    // The backdrop paints the full 400 x 200 area opaquely, so it must come before the text; the
    // horizon at 128 leaves 72 pixels of floor.
    DrawPartyBackdrop(canvas, 400, 200, 128);
    canvas.LogoText("Partyplace", "DejaVu Sans Bold 56px", 200, 34, 6, {0.08, 0, 0.12, 0.9}, 40,
                    95);
    cairo_set_source_rgb(cr, 0.95, 0.88, 1.0);
    canvas.Text("a real-time party show", "DejaVu Sans 15px", 200, 104, Align::Centre);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    canvas.Text("pick a screen mode and hit OK", "DejaVu Sans Oblique 12px", 200, 176,
                Align::Centre);
    return canvas.ToImage();
}

RgbImage DrawIntroScreen() {
    // Stored square, shown 4:3: drawn on a 640 x 480 view.
    Canvas canvas(512, 512, 640, 480);
    cairo_t* cr = canvas.cr();
    canvas.VerticalGradient(0.02, 0.05, 0.18, 0.10, 0.02, 0.20);

    // Diagonal light stripes behind the text.
    cairo_set_source_rgba(cr, 0.4, 0.6, 1.0, 0.08);
    // Each stripe is 30 wide, repeats every 60 and leans 200 to the left on its way down, so the
    // range runs past the right edge: i = 13 starts at x 780, outside the 640 view, but ends at
    // 580 to 610 on the bottom edge.
    for (int i = -6; i < 14; ++i) {
        cairo_move_to(cr, i * 60, 0);
        cairo_line_to(cr, i * 60 + 30, 0);
        cairo_line_to(cr, i * 60 - 170, 480);
        cairo_line_to(cr, i * 60 - 200, 480);
        cairo_close_path(cr);
    }
    cairo_fill(cr);

    // The stroke is centred on the rectangle's path, so the frame covers 13 to 19 units in from
    // each edge.
    cairo_set_line_width(cr, 6);
    cairo_set_source_rgb(cr, 1.0, 0.75, 0.2);
    cairo_rectangle(cr, 16, 16, 608, 448);
    cairo_stroke(cr);

    cairo_set_source_rgb(cr, 1, 1, 1);
    canvas.Text("welcome to", "DejaVu Sans 30px", 320, 40, Align::Centre);
    cairo_set_source_rgb(cr, 1.0, 0.8, 0.25);
    canvas.Text("PARTYPLACE 2026", "DejaVu Sans Bold 52px", 320, 80, Align::Centre);

    const char* lines[] = {
        "doors open all weekend",
        "demo, music and graphics compos tonight",
        "bring your own chair, cable and snacks",
        "no sleeping under the big screen",
        "have fun and be nice",
    };
    // The five lines land at 190, 236, 282, 328 and 374. The closing line is fixed at 418, so a
    // sixth entry, at 420, would overprint it.
    double y = 190;
    for (const char* line : lines) {
        cairo_set_source_rgb(cr, 0.85, 0.92, 1.0);
        canvas.Text(line, "DejaVu Sans 25px", 320, y, Align::Centre);
        y += 46;
    }
    cairo_set_source_rgb(cr, 1.0, 0.45, 0.7);
    canvas.Text(">> the show starts in a moment <<", "DejaVu Sans Bold 22px", 320, 418,
                Align::Centre);
    return canvas.ToImage();
}

}  // namespace forge
