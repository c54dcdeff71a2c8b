#include "picture/HitMap.hpp"

#include <cairo.h>

#include "picture/CairoPtr.hpp"
#include "picture/DesktopPainter.hpp"

namespace vespane::picture {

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
  using M = Mark::Kind;
  for (std::size_t i = marks_.size(); i-- > 0;) {
    const Mark& m = marks_[i];
    if (!m.frame.contains(p)) continue;
    // Something in front of every window (a menu, an alert, the open panel, the Dock) takes the
    // wheel.
    if (m.kind != M::window) {
      if (m.kind == M::statusMenu || m.kind == M::alert || m.kind == M::openPanel ||
          m.kind == M::dock)
        return std::nullopt;
      continue;
    }
    for (std::size_t j = i; j-- > 0 && marks_[j].kind != M::window;) {
      const Mark& c = marks_[j];
      if (c.kind == M::list && c.frame.contains(p))
        return ListArea{static_cast<std::uint32_t>(m.window), c.frame, c.extent};
    }
    return std::nullopt;
  }
  return std::nullopt;
}

HitTarget HitMap::at(Point p) const {
  using Kind = HitTarget::Kind;
  using M = Mark::Kind;
  // Front to back: the painters draw back to front.
  for (std::size_t i = marks_.size(); i-- > 0;) {
    const Mark& m = marks_[i];
    if (!m.frame.contains(p)) continue;
    switch (m.kind) {
      case M::panelItem:
        return {Kind::panelItem, {}, m.index};
      case M::panelCancel:
        return {Kind::panelCancel};
      case M::openPanel:
        return {Kind::panelOther};
      // A modal alert's button (an alert inside a window is met through the window below).
      case M::alertButton:
        return {Kind::alertButton, m.title};
      case M::alert:
        return {Kind::alertOther};
      case M::menuRow:
        return {Kind::menuRow, {}, m.index};
      case M::statusMenu:
        return {Kind::menuOther};
      case M::statusItem:
        return {Kind::statusItem};
      case M::dockIcon:
        return {Kind::dockIcon, {}, m.index};
      case M::dockTile:
        return {Kind::dockTile, {}, m.index};
      case M::dock:
        return {Kind::dockOther};
      case M::window:
        return inWindow(i, p);
      default:
        continue;
    }
  }
  return {Kind::world};
}

HitTarget HitMap::inWindow(std::size_t i, Point p) const {
  using Kind = HitTarget::Kind;
  using M = Mark::Kind;
  // A window's content and chrome are drawn before the window's own mark, so the marks since
  // the previous window belong to it.
  const auto window = static_cast<std::uint32_t>(marks_[i].window);
  std::size_t first = i;
  while (first > 0 && marks_[first - 1].kind != M::window) --first;
  HitTarget found{Kind::world};
  const auto part = [&](desktop::WindowArea area, Rect frame) {
    return HitTarget{.kind = Kind::windowPart, .window = window, .part = area, .frame = frame};
  };
  // The content's own marks, front-most last: an alert sheet over the content wins.
  for (std::size_t j = i; j-- > first;) {
    const Mark& c = marks_[j];
    if (!c.frame.contains(p)) continue;
    switch (c.kind) {
      case M::alertButton:
        return {Kind::button, c.title, 0, window};
      case M::alert:
        return {Kind::alertOther, {}, 0, window};
      case M::sheetButton:
        return {Kind::sheetButton, c.title, 0, window};
      default:
        break;
    }
    if (found.kind != Kind::world) continue;
    switch (c.kind) {
      case M::button:
        found = {Kind::button, c.title, 0, window};
        break;
      case M::checkbox:
        found = {Kind::checkbox, c.title, 0, window};
        break;
      case M::rowButton:
        found = {Kind::rowButton, c.title, c.index, window};
        break;
      case M::closeButton:
        found = part(desktop::WindowArea::close, c.frame);
        break;
      case M::minimizeButton:
        found = part(desktop::WindowArea::minimize, c.frame);
        break;
      case M::zoomButton:
        found = part(desktop::WindowArea::zoom, c.frame);
        break;
      case M::windowTitle:
        found = part(desktop::WindowArea::title, c.frame);
        break;
      default:
        break;
    }
  }
  if (found.kind != Kind::world) return found;
  for (std::size_t j = i; j-- > first;) {
    const Mark& c = marks_[j];
    if (!c.frame.contains(p) || c.kind != M::row) continue;
    // Rows are marked in order: count them to name the row by its place.
    int number = 0;
    for (std::size_t k = first; k <= j; ++k) number += marks_[k].kind == M::row;
    return {Kind::listRow, c.title, number, window};
  }
  return {Kind::world, {}, 0, window};
}

}  // namespace vespane::picture
