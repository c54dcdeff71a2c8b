#include "picture/Occlusion.hpp"

#include <algorithm>
#include <cmath>

#include "picture/DesktopPainter.hpp"

namespace vespane::picture {

namespace {

// The whole pixels that `r` touches at all, and those it covers whole.
cairo_rectangle_int_t outward(double x0, double y0, double x1, double y1) {
  const int left = static_cast<int>(std::floor(x0)), top = static_cast<int>(std::floor(y0));
  return {left, top, static_cast<int>(std::ceil(x1)) - left, static_cast<int>(std::ceil(y1)) - top};
}
cairo_rectangle_int_t outward(Rect r) {
  return outward(r.origin.x, r.origin.y, r.origin.x + r.size.width, r.origin.y + r.size.height);
}
cairo_rectangle_int_t inward(Rect r) {
  const int left = static_cast<int>(std::ceil(r.origin.x));
  const int top = static_cast<int>(std::ceil(r.origin.y));
  return {left, top, std::max(0, static_cast<int>(std::floor(r.origin.x + r.size.width)) - left),
          std::max(0, static_cast<int>(std::floor(r.origin.y + r.size.height)) - top)};
}

void add(cairo_region_t* region, cairo_rectangle_int_t r) {
  if (r.width > 0 && r.height > 0) cairo_region_union_rectangle(region, &r);
}

// The pixels an opaque window's body covers whole: its frame but for the rounded corners.
// Everything else the window draws there (title bar, content, border) is drawn over the body
// and depends on nothing under it; its shadow falls outside or under the body.
void addOpaque(cairo_region_t* region, const WindowLook& look) {
  if (look.window.alpha < 1) return;
  const Rect f = look.window.frame;
  const cairo_rectangle_int_t in = inward(f);
  const int r = look.window.fullscreen
                    ? 0
                    : static_cast<int>(std::ceil(
                          std::min({kWindowRadius, f.size.width / 2, f.size.height / 2})));
  add(region, {in.x + r, in.y, in.width - 2 * r, in.height});
  add(region, {in.x, in.y + r, in.width, in.height - 2 * r});
}

// The clip `cr` has now, in whole points.
RegionPtr clipOf(cairo_t* cr) {
  RegionPtr region(cairo_region_create());
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  if (list->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < list->num_rectangles; ++i) {
      const cairo_rectangle_t& r = list->rectangles[i];
      add(region.get(), outward(r.x, r.y, r.x + r.width, r.y + r.height));
    }
  } else {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    add(region.get(), outward(x0, y0, x1, y1));
  }
  cairo_rectangle_list_destroy(list);
  return region;
}

void clipTo(cairo_t* cr, const cairo_region_t* region) {
  cairo_new_path(cr);
  // An empty path clips everything away.
  for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(cr);
}

}  // namespace

Occlusion::Occlusion(Canvas& canvas, const Scene& scene) : active_(canvas.onRaster()) {
  if (!active_) return;
  const RegionPtr clip = clipOf(canvas.cairo());
  const RegionPtr covered(cairo_region_create());
  windows_.resize(scene.windows.size());
  // From the front: each window shows what the clip holds of its reach, less what the windows
  // in front of it cover.
  for (std::size_t i = scene.windows.size(); i-- > 0;) {
    const WindowLook& look = scene.windows[i];
    const Rect f = look.window.frame;
    const cairo_rectangle_int_t reach =
        outward({{f.origin.x - kWindowShadowReach, f.origin.y - kWindowShadowReach},
                 {f.size.width + 2 * kWindowShadowReach, f.size.height + 2 * kWindowShadowReach}});
    windows_[i].reset(cairo_region_create_rectangle(&reach));
    cairo_region_intersect(windows_[i].get(), clip.get());
    cairo_region_subtract(windows_[i].get(), covered.get());
    addOpaque(covered.get(), look);
  }
  wallpaper_.reset(cairo_region_copy(clip.get()));
  cairo_region_subtract(wallpaper_.get(), covered.get());
}

void Occlusion::clipToWallpaper(Canvas& canvas) const {
  if (active_) clipTo(canvas.cairo(), wallpaper_.get());
}

void Occlusion::clipToWindow(Canvas& canvas, std::size_t index) const {
  if (active_ && index < windows_.size()) clipTo(canvas.cairo(), windows_[index].get());
}

void Occlusion::clipOutsideScreens(Canvas& canvas, const std::vector<Rect>& screens) {
  if (!canvas.onRaster()) return;
  const RegionPtr outside = clipOf(canvas.cairo());
  for (const Rect& s : screens) {
    const cairo_rectangle_int_t inside = inward(s);
    if (inside.width > 0 && inside.height > 0)
      cairo_region_subtract_rectangle(outside.get(), &inside);
  }
  clipTo(canvas.cairo(), outside.get());
}

}  // namespace vespane::picture
