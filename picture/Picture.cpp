/*
 * Turns a scene into pixels on a cairo raster, or into a PNG or SVG file. One paint function
 * serves these routes: redraw covers the whole raster, update first clips the context to the
 * damage, and writePicture points it at an SVG surface without marks. redraw leaves behind the
 * raster, its origin and the parts of the scene it shows, and update relies on these three
 * matching each other. Files are built as bytes in memory and handed over in one write.
 */
#include "picture/Picture.hpp"

#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/FileContent.hpp"
#include "picture/Damage.hpp"
#include "picture/DesktopPainter.hpp"
#include "picture/Occlusion.hpp"

namespace vespane::picture {

namespace {

// With no screen attached a person sees nothing; the picture says so.
constexpr Rect kNoScreen{{0, 0}, {640, 400}};

// The box around all screens in global points, which may start below zero: a 1440x900 screen at
// (0, 0) with a 1024x768 one at (-1024, 0) gives origin (-1024, 0) and size 2464x900. Origin and
// size come out whole, since they become pixel offsets and counts.
Rect canvasOf(const Scene& scene) {
  if (scene.screens.empty()) return kNoScreen;
  double x0 = scene.screens[0].origin.x, y0 = scene.screens[0].origin.y;
  double x1 = x0, y1 = y0;
  for (const Rect& s : scene.screens) {
    x0 = std::min(x0, s.origin.x);
    y0 = std::min(y0, s.origin.y);
    x1 = std::max(x1, s.origin.x + s.size.width);
    y1 = std::max(y1, s.origin.y + s.size.height);
  }
  return {{std::floor(x0), std::floor(y0)}, {std::ceil(x1 - x0), std::ceil(y1 - y0)}};
}

// The translation lets painters work in global points while the area's corner lands on pixel (0,
// 0). It adds to the transform cr already has, so callers pass a fresh context each time. A clip
// set before the call stays put, because cairo holds clips in device space.
void paint(cairo_t* cr, const Scene& scene, Rect area, std::vector<Mark>* marks) {
  cairo_translate(cr, -area.origin.x, -area.origin.y);
  Canvas canvas(cr, marks);
  // Between and beside screens of different sizes: nothing, as in System Settings' arrangement.
  canvas.save();
  Occlusion::clipOutsideScreens(canvas, scene.screens);
  canvas.fillRect(area, {0.12, 0.12, 0.13});
  canvas.restore();
  if (scene.screens.empty()) {
    canvas.text("No screen attached", {15, false}, {area.origin.x + 250, area.origin.y + 190},
                {1, 1, 1, 0.6});
    return;
  }
  paintScene(canvas, scene);
}

// The result keeps its dot. The last dot of the whole path counts, even one in a folder name:
// "a.b/c" gives ".b/c", which matches no picture type.
std::string lowerExtension(std::string_view path) {
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(path.substr(dot));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Cairo's own file writers report any failure as "error while writing to output stream" and
// leave a part of the file behind; the picture is made in memory and written whole, so that the
// reason is the system's (a folder, no permission, a file-size limit) and a failure leaves
// nothing.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::optional<PictureFailure> written(const std::string& path, const std::string& bytes) {
  const auto result = host::FileContent::write(path, bytes);
  const auto* failure = std::get_if<host::FileContent::WriteFailure>(&result);
  if (!failure) return std::nullopt;
  return PictureFailure{"cannot write " + path + ": " + failure->reason};
}

}  // namespace

Picture::Picture(SurfacePtr surface, Point origin)
    : surface_(std::move(surface)), origin_(origin) {}

Picture Picture::draw(const Scene& scene) {
  Picture picture(nullptr, {});
  // A raster that cannot be made leaves the picture empty; writePng says why.
  picture.failure_ = picture.redraw(scene);
  return picture;
}

std::optional<PictureFailure> Picture::redraw(const Scene& scene) {
  const Rect area = canvasOf(scene);
  origin_ = area.origin;
  marks_.clear();
  // Cairo's rasters end at 32767 pixels a side; screens arranged far apart span more.
  constexpr double kLargest = 32767;
  if (area.size.width > kLargest || area.size.height > kLargest) {
    surface_.reset();
    drawn_.reset();
    char span[64];
    std::snprintf(span, sizeof span, "%.0fx%.0f", area.size.width, area.size.height);
    return PictureFailure{std::string("the screens span ") + span +
                          " points, more than a picture holds (32767 a side)"};
  }
  const int width = static_cast<int>(area.size.width);
  const int height = static_cast<int>(area.size.height);
  if (!surface_ || cairo_image_surface_get_width(surface_.get()) != width ||
      cairo_image_surface_get_height(surface_.get()) != height)
    surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  // cairo hands back an error surface, not null, so its status is what tells a failure. Dropping
  // drawn_ along with the raster sends the next update through redraw.
  if (const cairo_status_t status = cairo_surface_status(surface_.get());
      status != CAIRO_STATUS_SUCCESS) {
    surface_.reset();
    drawn_.reset();
    return PictureFailure{cairo_status_to_string(status)};
  }
  // The whole area is painted over (its first fill covers it), so what was there goes.
  paint(ContextPtr(cairo_create(surface_.get())).get(), scene, area, &marks_);
  // Pending drawing has to reach memory before pixel and samePixels read the bytes directly.
  cairo_surface_flush(surface_.get());
  drawn_ = std::make_shared<const SceneParts>(partsOf(scene));
  return std::nullopt;
}

Picture::Updated Picture::update(const Scene& scene) {
  const Rect area = canvasOf(scene);
  const bool sameArea = surface_ && area.origin.x == origin_.x && area.origin.y == origin_.y &&
                        cairo_image_surface_get_width(surface_.get()) == area.size.width &&
                        cairo_image_surface_get_height(surface_.get()) == area.size.height;
  // Without a raster of the same place and size, or the parts it shows, there is nothing to
  // compare with, and the whole area counts as damage.
  if (!sameArea || !drawn_) {
    auto failure = redraw(scene);
    if (failure) return {{}, std::move(failure)};
    return {{area}, std::nullopt};
  }
  auto parts = std::make_shared<const SceneParts>(partsOf(scene));
  std::vector<Rect> damage = damageBetween(*drawn_, *parts, area);
  drawn_ = std::move(parts);
  if (damage.empty()) return {};
  const ContextPtr cr(cairo_create(surface_.get()));
  // The context is not translated yet, so the origin is taken off by hand: with an area starting
  // at (-1024, 0), damage at (-1000, 50) becomes (24, 50). The rectangles form one path, and where
  // they overlap they still clip to their union under cairo's default winding rule.
  for (const Rect& r : damage)
    cairo_rectangle(cr.get(), r.origin.x - area.origin.x, r.origin.y - area.origin.y, r.size.width,
                    r.size.height);
  cairo_clip(cr.get());
  // Everything is laid out again, so the marks are whole; only the damage is painted.
  marks_.clear();
  paint(cr.get(), scene, area, &marks_);
  cairo_surface_flush(surface_.get());
  return {std::move(damage), std::nullopt};
}

// A picture without a raster equals nothing, not even another empty one. Rasters of the same width
// and format share a stride, so one length serves both buffers.
bool Picture::samePixels(const Picture& other) const {
  cairo_surface_t* a = surface_.get();
  cairo_surface_t* b = other.surface_.get();
  if (!a || !b || origin_.x != other.origin_.x || origin_.y != other.origin_.y ||
      cairo_image_surface_get_width(a) != cairo_image_surface_get_width(b) ||
      cairo_image_surface_get_height(a) != cairo_image_surface_get_height(b))
    return false;
  return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                     static_cast<std::size_t>(cairo_image_surface_get_stride(a)) *
                         static_cast<std::size_t>(cairo_image_surface_get_height(a))) == 0;
}

Picture::Rgb Picture::pixel(Point p) const {
  if (!surface_) return {};
  // Rounding down, not towards zero, keeps out a point just left of the picture: -0.5 gives -1 and
  // is refused, where a plain cast would give column 0.
  const int x = static_cast<int>(std::floor(p.x - origin_.x));
  const int y = static_cast<int>(std::floor(p.y - origin_.y));
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface_.get()) ||
      y >= cairo_image_surface_get_height(surface_.get()))
    return {};
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const int stride = cairo_image_surface_get_stride(surface_.get());
  std::uint32_t word;
  // An RGB24 pixel is a 32-bit word in the machine's own byte order with red in bits 16 to 23, so
  // shifts on the whole word work on either order: 0x336699 gives 51, 102, 153.
  std::memcpy(&word, data + y * stride + x * 4, 4);
  return {static_cast<int>((word >> 16) & 0xff), static_cast<int>((word >> 8) & 0xff),
          static_cast<int>(word & 0xff)};
}

std::optional<Rect> Picture::mark(std::string_view name) const {
  for (const auto& m : marks_)
    if (m.name() == name) return m.frame;
  return std::nullopt;
}

Size Picture::size() const {
  if (!surface_) return {};
  return {static_cast<double>(cairo_image_surface_get_width(surface_.get())),
          static_cast<double>(cairo_image_surface_get_height(surface_.get()))};
}

std::optional<PictureFailure> Picture::writePng(const std::string& path) const {
  if (!surface_)
    return PictureFailure{"cannot draw " + path + ": " +
                          (failure_ ? failure_->text : std::string("nothing drawn"))};
  std::string bytes;
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface_.get(), appendTo, &bytes);
  if (status != CAIRO_STATUS_SUCCESS)
    return PictureFailure{"cannot draw " + path + ": " + cairo_status_to_string(status)};
  return written(path, bytes);
}

bool isPicturePath(std::string_view path) {
  const std::string ext = lowerExtension(path);
  return ext == ".png" || ext == ".svg";
}

std::optional<PictureFailure> writePicture(const Scene& scene, const std::string& path) {
  const std::string ext = lowerExtension(path);
  if (ext == ".png") return Picture::draw(scene).writePng(path);
  if (ext != ".svg") return PictureFailure{"a picture is a .png or .svg file: " + path};
  const Rect area = canvasOf(scene);
  std::string bytes;
  // bytes is declared before the surface and so outlives it; cairo may still write through the
  // pointer while it finishes or destroys the surface.
  const SurfacePtr surface(
      cairo_svg_surface_create_for_stream(appendTo, &bytes, area.size.width, area.size.height));
  paint(ContextPtr(cairo_create(surface.get())).get(), scene, area, nullptr);
  // The SVG is complete only once the surface is finished, so both the status and the bytes are
  // read after this.
  cairo_surface_finish(surface.get());
  const cairo_status_t status = cairo_surface_status(surface.get());
  if (status != CAIRO_STATUS_SUCCESS)
    return PictureFailure{"cannot draw " + path + ": " + cairo_status_to_string(status)};
  return written(path, bytes);
}

}  // namespace vespane::picture
