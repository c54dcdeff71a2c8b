#pragma once

#include <cairo.h>

#include <memory>

namespace vespane::picture {

// A Cairo object that goes with its owner: Cairo counts references, and each of these holds one.
template <typename T, void (*Destroy)(T*)>
struct CairoDestroy {
  void operator()(T* object) const { Destroy(object); }
};
template <typename T, void (*Destroy)(T*)>
using CairoPtr = std::unique_ptr<T, CairoDestroy<T, Destroy>>;

using SurfacePtr = CairoPtr<cairo_surface_t, cairo_surface_destroy>;
using ContextPtr = CairoPtr<cairo_t, cairo_destroy>;
using PatternPtr = CairoPtr<cairo_pattern_t, cairo_pattern_destroy>;
using FontOptionsPtr = CairoPtr<cairo_font_options_t, cairo_font_options_destroy>;

}  // namespace vespane::picture
