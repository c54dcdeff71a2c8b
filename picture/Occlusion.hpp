#pragma once

// What of each layer of a scene a raster still shows once the windows in front of it are
// painted. Filling pixels that a window in front paints over again was most of a redraw's
// cost: twenty windows overlap, and the desktop lies under all of them.

#include <cairo.h>

#include <cstddef>
#include <vector>

#include "picture/CairoPtr.hpp"
#include "picture/Canvas.hpp"
#include "picture/Scene.hpp"

namespace vespane::picture {

using RegionPtr = CairoPtr<cairo_region_t, cairo_region_destroy>;

class Occlusion {
 public:
  // Read from the canvas's clip now. Hides nothing unless the canvas draws on a raster: an SVG
  // file and a hit map keep every shape.
  Occlusion(Canvas& canvas, const Scene& scene);

  // Narrow the canvas's clip (the caller saves and restores it) to what the screens' desktop
  // pictures show, or to what window `index` (back to front) shows. A window wholly hidden or
  // outside the clip is clipped away whole: it is still laid out and marked, so that what a
  // click hits stays the same, but it costs no pixels.
  void clipToWallpaper(Canvas& canvas) const;
  void clipToWindow(Canvas& canvas, std::size_t index) const;

  // Narrow the canvas's clip to what lies outside the screens: the only place the backdrop under
  // them shows, since each screen's desktop picture covers it whole.
  static void clipOutsideScreens(Canvas& canvas, const std::vector<Rect>& screens);

 private:
  bool active_ = false;
  RegionPtr wallpaper_;
  std::vector<RegionPtr> windows_;
};

}  // namespace vespane::picture
