#pragma once

// A thin layer over Cairo and Pango in global display points: shapes, text in the system's
// fonts, and the marks that say where things were drawn.

#include <cairo.h>

#include <optional>
#include <string>
#include <vector>

#include "picture/Mark.hpp"
#include "platform/Geometry.hpp"

namespace vespane::picture {

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;
};

// macOS's named colours, light appearance.
namespace colours {
inline constexpr Colour label{0, 0, 0, 0.85};
inline constexpr Colour secondaryLabel{0, 0, 0, 0.5};
inline constexpr Colour disabledText{0, 0, 0, 0.25};
inline constexpr Colour link{0, 0.41, 0.85};
inline constexpr Colour accent{0, 0.48, 1};
inline constexpr Colour separator{0, 0, 0, 0.1};
inline constexpr Colour windowBackground{0.925, 0.925, 0.925};
inline constexpr Colour contentBackground{1, 1, 1};
inline constexpr Colour titleBar{0.91, 0.91, 0.91};
inline constexpr Colour closeRed{1, 0.37, 0.34};
inline constexpr Colour minimizeYellow{1, 0.74, 0.18};
inline constexpr Colour zoomGreen{0.16, 0.78, 0.25};
inline constexpr Colour buttonOff{0.8, 0.8, 0.8};
}  // namespace colours

struct Font {
  double size = 13;
  bool bold = false;
};

enum class Align { left, center, right };

class Canvas {
 public:
  // Draws on `cr`, whose user space is already global points.
  Canvas(cairo_t* cr, std::vector<Mark>* marks) : cr_(cr), marks_(marks) {}

  cairo_t* cairo() { return cr_; }
  void mark(Mark mark);

  void fillRect(Rect r, Colour c);
  void fillRounded(Rect r, double radius, Colour c);
  // Filled from `top` at its top edge to `bottom` at its bottom edge.
  void fillRoundedGradient(Rect r, double radius, Colour top, Colour bottom);
  void strokeRounded(Rect r, double radius, Colour c, double width = 1);
  void fillCircle(Point centre, double radius, Colour c);
  void line(Point a, Point b, Colour c, double width = 1);
  // A soft shadow under a rounded rectangle.
  void shadow(Rect r, double radius, double spread, double alpha);
  // A PNG file scaled into `into`; as a template image (only its alpha counts) when `tint` is
  // set. False when the file cannot be read.
  bool image(const std::string& file, Rect into, std::optional<Colour> tint);

  // The size a text takes, wrapped at `wrapWidth` when given.
  Size measure(const std::string& text, Font font, std::optional<double> wrapWidth = {});
  // Draws a text whose layout box starts at `topLeft`; lines are aligned within `wrapWidth`
  // when given. Returns the ink's extent.
  Rect text(const std::string& text, Font font, Point topLeft, Colour c,
            std::optional<double> wrapWidth = {}, Align align = Align::left);

  // What is drawn between these is laid over the picture as one, at `alpha`.
  void beginGroup() { cairo_push_group(cr_); }
  void paintGroup(double alpha);

  void save() { cairo_save(cr_); }
  void restore() { cairo_restore(cr_); }
  void clip(Rect r);
  // Whether this draws pixels (not shapes for SVG or a hit map): only a raster gains from
  // what is kept between drawings.
  bool onRaster();

 private:
  void roundedPath(Rect r, double radius);
  // Whether the rounded rectangle is drawn on a raster in whole points, its corners apart.
  bool fillsWhole(Rect r, double radius);
  // Fills the rounded rectangle with the current source; where it covers whole pixels, with
  // `inside` instead when given (a pattern with the same colours there, cheaper to lay on).
  void fillRoundedShape(Rect r, double radius, cairo_pattern_t* inside = nullptr);
  // The shadow's rings, filled.
  void ring(Rect r, double radius, double spread, double alpha);
  struct GradientKey {
    double width, height, r0, g0, b0, r1, g1, b1;
    bool operator==(const GradientKey&) const = default;
  };
  struct ShadowKey {
    double width, height, x, y, radius, spread, alpha;
    bool operator==(const ShadowKey&) const = default;
  };
  void setColour(Colour c);

  cairo_t* cr_;
  std::vector<Mark>* marks_;
};

}  // namespace vespane::picture
