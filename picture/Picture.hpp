#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "picture/CairoPtr.hpp"
#include "picture/Canvas.hpp"
#include "picture/Scene.hpp"

namespace vespane::picture {

// Why a picture could not be made or written, in words for whoever asked for it.
struct PictureFailure {
  std::string text;
};

// A scene drawn on a raster, one pixel per point, covering the screens' bounding box; for
// whoever checks what was drawn where.
struct SceneParts;

class Picture {
 public:
  // A scene whose raster cannot be made gives an empty picture (see redraw).
  static Picture draw(const Scene& scene);
  Picture(Picture&&) noexcept = default;
  Picture& operator=(Picture&&) = delete;

  struct Rgb {
    int r = 0, g = 0, b = 0;
  };
  // The colour at a global point; black outside the picture.
  Rgb pixel(Point p) const;
  // The first mark of that name (see Mark); none when nothing of that name was drawn.
  std::optional<Rect> mark(std::string_view name) const;
  Size size() const;
  // None when written.
  std::optional<PictureFailure> writePng(const std::string& path) const;
  // Draws the scene anew on this picture's raster, which is kept when the screens' extent has
  // not changed (a window redrawn again and again does not make a raster each time). The
  // failure when no raster that large can be made (screens far apart): the picture then holds
  // none, and shows nothing.
  std::optional<PictureFailure> redraw(const Scene& scene);
  // Draws only what changed since this picture was last drawn (redraw or update): the parts of
  // the raster the change touched, the rest kept, so that a click that closes one window
  // costs that window's area. The rectangles painted, in points (empty: nothing changed), or
  // the failure redraw gives.
  struct Updated {
    std::vector<Rect> damage;
    std::optional<PictureFailure> failure;
  };
  Updated update(const Scene& scene);
  // Whether both show the same pixels at the same place.
  bool samePixels(const Picture& other) const;
  // The raster, for whoever shows it; its top-left is origin(). Null when none could be made.
  cairo_surface_t* surface() const { return surface_.get(); }
  Point origin() const { return origin_; }

 private:
  Picture(SurfacePtr surface, Point origin);

  SurfacePtr surface_;
  Point origin_;
  std::vector<Mark> marks_;
  std::optional<PictureFailure> failure_;    // why draw made no raster
  std::shared_ptr<const SceneParts> drawn_;  // what the raster shows
};

// Whether the path names a file a picture can be written to (.png or .svg).
bool isPicturePath(std::string_view path);

// Writes a picture of the scene to `path`: PNG or SVG by its extension. None when written.
std::optional<PictureFailure> writePicture(const Scene& scene, const std::string& path);

}  // namespace vespane::picture
