#pragma once

#include <cairo.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "picture/CairoPtr.hpp"

namespace vespane::picture {

// Rasters drawn once per look and kept, so that a redraw lays them on instead of drawing them
// again: a shadow per size, a gradient per size and colours, a light per colour and place within
// a pixel. A few looks at a time: windows resized again and again would keep every size.
template <typename Key>
class KeptSurfaces {
 public:
  explicit KeptSurfaces(std::size_t most) : most_(most) {}

  // The raster kept for `key`, made by `make` (which returns a SurfacePtr) when there is none.
  template <typename Make>
  cairo_surface_t* get(const Key& key, Make&& make) {
    for (const auto& [k, surface] : kept_)
      if (k == key) return surface.get();
    if (kept_.size() >= most_) kept_.erase(kept_.begin());
    SurfacePtr made = make();
    cairo_surface_flush(made.get());
    return kept_.emplace_back(key, std::move(made)).second.get();
  }

 private:
  std::size_t most_;
  std::vector<std::pair<Key, SurfacePtr>> kept_;
};

}  // namespace vespane::picture
