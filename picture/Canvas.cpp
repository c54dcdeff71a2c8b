#include "picture/Canvas.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <unordered_map>

#include "picture/CairoPtr.hpp"
#include "picture/KeptSurfaces.hpp"

namespace vespane::picture {

namespace {

// Inter has the system font's proportions; WenQuanYi Micro Hei draws the Chinese texts, and
// the generic family whatever symbol both lack.
constexpr const char* kFamilies = "Inter, WenQuanYi Micro Hei, sans-serif";

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using Layout = std::unique_ptr<PangoLayout, Unref>;

// Laid-out texts kept between drawings: shaping a text costs far more than drawing it, and a
// redraw shows nearly all the texts of the one before. One context serves every layout, with
// metrics unhinted so that a picture lays out the same on a raster and in SVG.
class Layouts {
 public:
  Layouts() : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
    const FontOptionsPtr options(cairo_font_options_create());
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context_.get(), options.get());
  }

  PangoLayout* get(const std::string& text, Font font, std::optional<double> wrap, Align align) {
    // The numbers go in as their bytes: formatting them cost more than the lookup.
    const auto bytes = [this](double v) {
      key_.append(reinterpret_cast<const char*>(&v), sizeof v);
    };
    key_.assign(text);
    key_ += '\0';
    bytes(font.size);
    key_ += font.bold ? 'b' : 'r';
    key_ += static_cast<char>('0' + static_cast<int>(align));
    if (wrap) bytes(*wrap);
    if (auto found = kept_.find(key_); found != kept_.end()) return found->second.get();
    // A long list's rows would keep every text ever shown; past a bound it starts again.
    if (kept_.size() >= kMaxKept) kept_.clear();
    return kept_.emplace(key_, make(text, font, wrap, align)).first->second.get();
  }

 private:
  static constexpr std::size_t kMaxKept = 2048;

  Layout make(const std::string& text, Font font, std::optional<double> wrap, Align align) {
    Layout layout(pango_layout_new(context_.get()));
    PangoFontDescription* description = pango_font_description_from_string(kFamilies);
    pango_font_description_set_absolute_size(description, font.size * PANGO_SCALE);
    pango_font_description_set_weight(description,
                                      font.bold ? PANGO_WEIGHT_SEMIBOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout.get(), description);
    pango_font_description_free(description);
    if (wrap) {
      pango_layout_set_width(layout.get(), static_cast<int>(std::max(1.0, *wrap) * PANGO_SCALE));
      pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout.get(), align == Align::center  ? PANGO_ALIGN_CENTER
                                             : align == Align::right ? PANGO_ALIGN_RIGHT
                                                                     : PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    return layout;
  }

  std::unique_ptr<PangoContext, Unref> context_;
  std::unordered_map<std::string, Layout> kept_;
  std::string key_;
};

PangoLayout* layoutOf(const std::string& text, Font font, std::optional<double> wrap, Align align) {
  // Pango's font map is per thread; so are the layouts made from it.
  thread_local Layouts layouts;
  return layouts.get(text, font, wrap, align);
}

}  // namespace

void Canvas::mark(Mark mark) {
  if (marks_) marks_->push_back(std::move(mark));
}

void Canvas::setColour(Colour c) {
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
}

void Canvas::roundedPath(Rect r, double radius) {
  const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  radius = std::min({radius, w / 2, h / 2});
  cairo_new_sub_path(cr_);
  if (radius <= 0) {
    cairo_rectangle(cr_, x, y, w, h);
    return;
  }
  cairo_arc(cr_, x + w - radius, y + radius, radius, -std::numbers::pi / 2, 0);
  cairo_arc(cr_, x + w - radius, y + h - radius, radius, 0, std::numbers::pi / 2);
  cairo_arc(cr_, x + radius, y + h - radius, radius, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr_, x + radius, y + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
  cairo_close_path(cr_);
}

bool Canvas::onRaster() {
  return cairo_surface_get_type(cairo_get_group_target(cr_)) == CAIRO_SURFACE_TYPE_IMAGE;
}

bool Canvas::fillsWhole(Rect r, double radius) {
  const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  const double corner = std::ceil(std::min({radius, w / 2, h / 2}));
  return x == std::floor(x) && y == std::floor(y) && w == std::floor(w) && h == std::floor(h) &&
         corner > 0 && 2 * corner <= std::min(w, h) && onRaster();
}

void Canvas::fillRoundedShape(Rect r, double radius, cairo_pattern_t* inside) {
  if (!fillsWhole(r, radius)) {
    roundedPath(r, radius);
    cairo_fill(cr_);
    return;
  }
  // Cairo lays a shape with curves on through a mask as large as the shape, and boxes in whole
  // points straight onto the raster: only the corners go through a mask, each pixel covered as
  // the whole shape covers it.
  const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  const double corner = std::ceil(std::min({radius, w / 2, h / 2}));
  cairo_save(cr_);
  if (inside) cairo_set_source(cr_, inside);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, x + corner, y, w - 2 * corner, corner);
  cairo_rectangle(cr_, x, y + corner, w, h - 2 * corner);
  cairo_rectangle(cr_, x + corner, y + h - corner, w - 2 * corner, corner);
  cairo_fill(cr_);
  cairo_restore(cr_);
  cairo_save(cr_);
  for (const double cx : {x, x + w - corner})
    for (const double cy : {y, y + h - corner}) cairo_rectangle(cr_, cx, cy, corner, corner);
  cairo_clip(cr_);
  roundedPath(r, radius);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void Canvas::fillRect(Rect r, Colour c) {
  setColour(c);
  cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height);
  cairo_fill(cr_);
}

void Canvas::fillRounded(Rect r, double radius, Colour c) {
  setColour(c);
  fillRoundedShape(r, radius);
}

void Canvas::fillRoundedGradient(Rect r, double radius, Colour top, Colour bottom) {
  const PatternPtr gradient(
      cairo_pattern_create_linear(0, r.origin.y, 0, r.origin.y + r.size.height));
  cairo_pattern_add_color_stop_rgba(gradient.get(), 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(gradient.get(), 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr_, gradient.get());
  if (top.a < 1 || bottom.a < 1 || !fillsWhole(r, radius)) {
    fillRoundedShape(r, radius);
    return;
  }
  // Pixman works a gradient out pixel by pixel, and twenty title bars of one size show the
  // same one: it is made once per size and colours, then copied. A gradient depends only on
  // the pixels' places within it, so the copy's pixels are the gradient's own.
  const GradientKey key{r.size.width, r.size.height, top.r,    top.g,
                        top.b,        bottom.r,      bottom.g, bottom.b};
  thread_local KeptSurfaces<GradientKey> kept(64);
  cairo_surface_t* made = kept.get(key, [&] {
    SurfacePtr surface(cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(r.size.width), static_cast<int>(r.size.height)));
    const ContextPtr paint(cairo_create(surface.get()));
    Canvas(paint.get(), nullptr).fillRoundedGradient({{0, 0}, r.size}, 0, top, bottom);
    return surface;
  });
  const PatternPtr copy(cairo_pattern_create_for_surface(made));
  cairo_matrix_t at;
  cairo_matrix_init_translate(&at, -r.origin.x, -r.origin.y);
  cairo_pattern_set_matrix(copy.get(), &at);
  fillRoundedShape(r, radius, copy.get());
}

void Canvas::strokeRounded(Rect r, double radius, Colour c, double width) {
  setColour(c);
  cairo_set_line_width(cr_, width);
  // Inset by half the line so the stroke stays inside the rectangle.
  const double h = width / 2;
  roundedPath({{r.origin.x + h, r.origin.y + h}, {r.size.width - width, r.size.height - width}},
              radius);
  cairo_stroke(cr_);
}

void Canvas::fillCircle(Point centre, double radius, Colour c) {
  setColour(c);
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
  cairo_fill(cr_);
}

void Canvas::line(Point a, Point b, Colour c, double width) {
  setColour(c);
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, a.x, a.y);
  cairo_line_to(cr_, b.x, b.y);
  cairo_stroke(cr_);
}

void Canvas::paintGroup(double alpha) {
  cairo_pattern_t* group = cairo_pop_group(cr_);
  cairo_set_source(cr_, group);
  cairo_paint_with_alpha(cr_, alpha);
  // Cairo 1.16's SVG surface loses a copy it makes of a group (472 bytes) when the group goes
  // before the surface is finished. The target surface keeps it until after its finish: its user
  // data goes last. The pattern's own address is the key, unique while it lives.
  cairo_surface_set_user_data(
      cairo_get_target(cr_), reinterpret_cast<const cairo_user_data_key_t*>(group), group,
      [](void* pattern) { cairo_pattern_destroy(static_cast<cairo_pattern_t*>(pattern)); });
}

void Canvas::ring(Rect r, double radius, double spread, double alpha) {
  const int steps = std::max(1, static_cast<int>(spread / 2));
  for (int i = steps; i >= 1; --i) {
    const double grow = spread * i / steps;
    Rect s{{r.origin.x - grow, r.origin.y - grow + spread / 3},
           {r.size.width + 2 * grow, r.size.height + 2 * grow}};
    // Only the ring outside the shape: what it casts the shadow of is drawn over the rest.
    cairo_save(cr_);
    cairo_new_path(cr_);
    roundedPath(s, radius + grow);
    roundedPath(r, radius);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    setColour({0, 0, 0, alpha / steps});
    cairo_fill(cr_);
    cairo_restore(cr_);
  }
}

void Canvas::shadow(Rect r, double radius, double spread, double alpha) {
  // Only a raster gains from the kept masks; a drawing in SVG or for the hit map stays shapes.
  if (!onRaster()) {
    ring(r, radius, spread, alpha);
    return;
  }
  // The shadow of a shape of this size, as a mask made once: twenty windows' rings filled at
  // every redraw cost it most of its time, and windows keep their sizes.
  const double reach = 2 * spread + 1;  // beyond the largest ring and its downward shift
  const Point at{std::floor(r.origin.x) - reach, std::floor(r.origin.y) - reach};
  const Point offset{r.origin.x - at.x, r.origin.y - at.y};
  const ShadowKey key{r.size.width, r.size.height, offset.x, offset.y, radius, spread, alpha};
  thread_local KeptSurfaces<ShadowKey> masks(32);
  cairo_surface_t* mask = masks.get(key, [&] {
    SurfacePtr made(cairo_image_surface_create(
        CAIRO_FORMAT_A8, static_cast<int>(std::ceil(offset.x + r.size.width + reach)),
        static_cast<int>(std::ceil(offset.y + r.size.height + reach))));
    const ContextPtr cr(cairo_create(made.get()));
    Canvas(cr.get(), nullptr).ring({offset, r.size}, radius, spread, alpha);
    return made;
  });
  // Laid on in four bands that leave the shape's inside out: the shape is drawn over it, and
  // a mask's cost goes with the area it covers. The bands reach in by the radius, so that the
  // shadow fills the shape's rounded corners.
  const double x0 = r.origin.x, y0 = r.origin.y;
  const double x1 = x0 + r.size.width, y1 = y0 + r.size.height;
  const double inset = std::ceil(std::min({radius, r.size.width / 2, r.size.height / 2}));
  const Rect bands[] = {
      {{x0 - reach, y0 - reach}, {r.size.width + 2 * reach, reach + inset}},
      {{x0 - reach, y1 - inset}, {r.size.width + 2 * reach, reach + inset}},
      {{x0 - reach, y0 + inset}, {reach + inset, r.size.height - 2 * inset}},
      {{x1 - inset, y0 + inset}, {reach + inset, r.size.height - 2 * inset}},
  };
  for (const Rect& band : bands) {
    if (band.size.width <= 0 || band.size.height <= 0) continue;
    cairo_save(cr_);
    clip(band);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_mask_surface(cr_, mask, at.x, at.y);
    cairo_restore(cr_);
  }
}

namespace {

// The file's image, read again only when the file changed: the status item's image is drawn at
// every redraw, and reading a PNG costs more than drawing it. A file that cannot be read gives
// a surface in error.
SurfacePtr pngOf(const std::string& file) {
  struct Kept {
    std::string file;
    std::filesystem::file_time_type written;
    std::uintmax_t size = 0;
    SurfacePtr image;
  };
  thread_local std::vector<Kept> kept;
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(file, ec);
  const auto size = ec ? 0 : std::filesystem::file_size(file, ec);
  SurfacePtr image;
  for (const Kept& k : kept)
    if (!ec && k.file == file && k.written == written && k.size == size)
      image.reset(cairo_surface_reference(k.image.get()));
  if (image) return image;
  image.reset(cairo_image_surface_create_from_png(file.c_str()));
  std::erase_if(kept, [&](const Kept& k) { return k.file == file; });
  if (kept.size() >= 16) kept.clear();
  if (!ec) kept.push_back({file, written, size, SurfacePtr(cairo_surface_reference(image.get()))});
  return image;
}

}  // namespace

bool Canvas::image(const std::string& file, Rect into, std::optional<Colour> tint) {
  if (file.empty()) return false;
  const SurfacePtr kept = pngOf(file);
  cairo_surface_t* png = kept.get();
  const bool ok = cairo_surface_status(png) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    const double w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    // A template image is tinted on a raster of its own first, then laid on as any image is:
    // Cairo's SVG writer places a scaled mask at the wrong place and size.
    SurfacePtr tinted;
    if (tint) {
      tinted.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w),
                                              static_cast<int>(h)));
      const ContextPtr paint(cairo_create(tinted.get()));
      cairo_set_source_rgba(paint.get(), tint->r, tint->g, tint->b, tint->a);
      cairo_mask_surface(paint.get(), png, 0, 0);
      cairo_surface_flush(tinted.get());
    }
    cairo_save(cr_);
    cairo_translate(cr_, into.origin.x, into.origin.y);
    cairo_scale(cr_, into.size.width / w, into.size.height / h);
    cairo_set_source_surface(cr_, tinted ? tinted.get() : png, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
  }
  return ok;
}

Size Canvas::measure(const std::string& text, Font font, std::optional<double> wrapWidth) {
  PangoLayout* layout = layoutOf(text, font, wrapWidth, Align::left);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return {static_cast<double>(logical.width) / PANGO_SCALE,
          static_cast<double>(logical.height) / PANGO_SCALE};
}

Rect Canvas::text(const std::string& text, Font font, Point topLeft, Colour c,
                  std::optional<double> wrapWidth, Align align) {
  PangoLayout* layout = layoutOf(text, font, wrapWidth, align);
  PangoRectangle ink;
  pango_layout_get_extents(layout, &ink, nullptr);
  const Rect drawn{{topLeft.x + static_cast<double>(ink.x) / PANGO_SCALE,
                    topLeft.y + static_cast<double>(ink.y) / PANGO_SCALE},
                   {static_cast<double>(ink.width) / PANGO_SCALE,
                    static_cast<double>(ink.height) / PANGO_SCALE}};
  // A redraw of a part lays every text out, for the marks, but shapes only those it shows.
  double x0, y0, x1, y1;
  cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
  const bool shows = drawn.origin.x - 1 < x1 && drawn.origin.x + drawn.size.width + 1 > x0 &&
                     drawn.origin.y - 1 < y1 && drawn.origin.y + drawn.size.height + 1 > y0;
  if (shows || !onRaster()) {
    setColour(c);
    cairo_move_to(cr_, topLeft.x, topLeft.y);
    pango_cairo_show_layout(cr_, layout);
    cairo_new_path(cr_);
  }
  return drawn;
}

void Canvas::clip(Rect r) {
  cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height);
  cairo_clip(cr_);
}

}  // namespace vespane::picture
