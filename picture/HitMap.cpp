#include "picture/HitMap.hpp"

#include <cairo.h>

#include <string_view>

#include "picture/CairoPtr.hpp"
#include "picture/DesktopPainter.hpp"

namespace vespane::picture {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

HitMap::HitMap(std::vector<Mark> marks) : marks_(std::move(marks)) {}

HitMap HitMap::of(const Scene& scene) {
  std::vector<Mark> marks;
  // The drawing goes nowhere; only where things were drawn is kept.
  const SurfacePtr surface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr));
  const ContextPtr cr(cairo_create(surface.get()));
  Canvas canvas(cr.get(), &marks);
  paintScene(canvas, scene);
  return HitMap(std::move(marks));
}

std::optional<HitMap::ListArea> HitMap::listAt(Point p) const {
  for (std::size_t i = marks_.size(); i-- > 0;) {
    const Mark& m = marks_[i];
    if (!m.frame.contains(p)) continue;
    // Something in front of every window (a menu, an alert, the open panel) takes the wheel.
    if (!startsWith(m.name, "window:")) {
      if (startsWith(m.name, "status-menu") || m.name == "alert" || m.name == "open-panel" ||
          m.name == "dock")
        return std::nullopt;
      continue;
    }
    const auto window = static_cast<std::uint32_t>(std::stoul(m.name.substr(7)));
    for (std::size_t j = i; j-- > 0 && !startsWith(marks_[j].name, "window:");) {
      const Mark& c = marks_[j];
      if (startsWith(c.name, "list:") && c.frame.contains(p))
        return ListArea{window, c.frame, std::stod(c.name.substr(5))};
    }
    return std::nullopt;
  }
  return std::nullopt;
}

HitTarget HitMap::at(Point p) const {
  using Kind = HitTarget::Kind;
  // Front to back: the painters draw back to front. A window's content is drawn before the
  // window's own mark, so the marks since the previous window belong to it.
  for (std::size_t i = marks_.size(); i-- > 0;) {
    const Mark& m = marks_[i];
    std::string_view name = m.name;
    if (!m.frame.contains(p)) continue;
    if (startsWith(name, "panel-item:"))
      return {Kind::panelItem, {}, std::stoi(std::string(name.substr(11)))};
    if (name == "panel-cancel") return {Kind::panelCancel};
    if (name == "open-panel") return {Kind::panelOther};
    if (startsWith(name, "alert-button:")) {
      // A modal alert's button (an alert inside a window is met through the window below).
      return {Kind::alertButton, std::string(name.substr(13))};
    }
    if (name == "alert") return {Kind::alertOther};
    if (startsWith(name, "menu-row:"))
      return {Kind::menuRow, {}, std::stoi(std::string(name.substr(9)))};
    if (name == "status-menu") return {Kind::menuOther};
    if (name == "status-item") return {Kind::statusItem};
    if (startsWith(name, "dock-icon:"))
      return {Kind::dockIcon, {}, std::stoi(std::string(name.substr(10)))};
    if (startsWith(name, "dock-tile:"))
      return {Kind::dockTile, {}, std::stoi(std::string(name.substr(10)))};
    if (name == "dock") return {Kind::dockOther};
    if (!startsWith(name, "window:")) continue;
    const auto window = static_cast<std::uint32_t>(std::stoul(std::string(name.substr(7))));
    std::size_t first = i;
    while (first > 0 && !startsWith(marks_[first - 1].name, "window:")) --first;
    HitTarget found{Kind::world};
    // The content's own marks, front-most last: an alert sheet over the content wins.
    for (std::size_t j = i; j-- > first;) {
      const Mark& c = marks_[j];
      if (!c.frame.contains(p)) continue;
      std::string_view n = c.name;
      if (startsWith(n, "alert-button:"))
        return {Kind::button, std::string(n.substr(13)), 0, window};
      if (n == "alert") return {Kind::alertOther, {}, 0, window};
      if (startsWith(n, "sheet-button:"))
        return {Kind::sheetButton, std::string(n.substr(13)), 0, window};
      if (found.kind != Kind::world) continue;
      if (startsWith(n, "button:")) found = {Kind::button, std::string(n.substr(7)), 0, window};
      if (startsWith(n, "checkbox:")) found = {Kind::checkbox, std::string(n.substr(9)), 0, window};
      if (startsWith(n, "row-button:")) {
        const std::string rest(n.substr(11));
        const auto colon = rest.find(':');
        found = {Kind::rowButton, rest.substr(colon + 1), std::stoi(rest.substr(0, colon)), window};
      }
    }
    if (found.kind != Kind::world) return found;
    for (std::size_t j = i; j-- > first;) {
      const Mark& c = marks_[j];
      if (!c.frame.contains(p) || !startsWith(c.name, "row:")) continue;
      // Rows are marked in order: count them to name the row by its place.
      int number = 0;
      for (std::size_t k = first; k <= j; ++k) number += startsWith(marks_[k].name, "row:");
      return {Kind::listRow, c.name.substr(4), number, window};
    }
    return {Kind::world, {}, 0, window};
  }
  return {Kind::world};
}

}  // namespace vespane::picture
