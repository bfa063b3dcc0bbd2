// A Cairo drawing surface with Pango text, for the forge's 2D pictures. Art is drawn in "view"
// units (the size the picture appears on screen) and mapped onto the stored texture size, so a
// picture stored at a power-of-two size is pre-distorted to look right where the show shows it.
#pragma once

#include <cairo.h>

#include <string>

#include "rgb_image.h"

namespace forge {

enum class Align { Left, Centre, Right };

struct TextSize {
    double width = 0;
    double height = 0;
};

class Canvas {
  public:
    // A texture of texWidth x texHeight pixels showing a view of viewWidth x viewHeight units.
    Canvas(int texWidth, int texHeight, double viewWidth, double viewHeight);
    Canvas(int width, int height) : Canvas(width, height, width, height) {}
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    double viewWidth() const { return viewWidth_; }
    double viewHeight() const { return viewHeight_; }

    // Fills the whole view with a vertical gradient from top to bottom colour (0..1 RGB).
    void VerticalGradient(double r0, double g0, double b0, double r1, double g1, double b1);

    // Adds the outline of text (Pango font description such as "DejaVu Sans Bold 40px") to the
    // current path, its top edge at y and its x anchored by align; returns its size in view units.
    TextSize TextPath(const std::string& text, const std::string& font, double x, double y,
                      Align align);
    // Fills text in the current source colour.
    TextSize Text(const std::string& text, const std::string& font, double x, double y,
                  Align align);
    // The size text would take, without drawing.
    TextSize Measure(const std::string& text, const std::string& font);

    // The show's name lettering: text outlined in a dark colour (r, g, b, a) and filled with the
    // warm yellow-to-pink gradient running from gradientTop to gradientBottom (view y).
    void LogoText(const std::string& text, const std::string& font, double x, double y,
                  double outlineWidth, const double (&outline)[4], double gradientTop,
                  double gradientBottom);

    RgbImage ToImage() const;

  private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
    double viewWidth_;
    double viewHeight_;
};

}  // namespace forge
