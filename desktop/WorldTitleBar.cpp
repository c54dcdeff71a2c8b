// A person's hand on a title bar: its buttons, enabled by the window's style, act on the window
// without activating it (they work on inactive windows); the bar itself drags the window.

#include <algorithm>
#include <utility>

#include "desktop/World.hpp"

namespace vespane::desktop {

namespace {

// The menu bar across the top of every screen: no title bar is dragged under it.
constexpr double kMenuBarHeight = 24;

}  // namespace

bool World::isButtonEnabled(const SimWindow& w, ElementNode::Part button) const {
  // Dialogs and palettes allow their close button only.
  const bool standard = w.params.kind == WindowKind::standard;
  switch (button) {
    case ElementNode::Part::closeButton:
      return w.params.hasCloseButton && !w.sheet;
    case ElementNode::Part::minimize:
      return standard && w.params.minimizable && !w.params.fullscreen;
    case ElementNode::Part::zoom:
      return standard && w.params.zoomable;
    default:
      return false;
  }
}

Status World::zoom(WindowHandle handle) {
  SimWindow* w = mutableWindow(handle);
  if (!w) return noWindow(handle);
  if (!isButtonEnabled(*w, ElementNode::Part::zoom)) return Refusal{"its zoom button is disabled"};
  if (w->minimized) return Refusal{"the window is minimized"};
  if (w->params.fullscreen) {
    leaveFullScreen(*w);
  } else {
    enterFullScreen(*w);
  }
  activateByPress(handle);
  return Done{};
}

void World::pressButton(WindowHandle handle, ElementNode::Part button) {
  const SimWindow* w = window(handle);
  if (!w || !isButtonEnabled(*w, button)) return;
  switch (button) {
    case ElementNode::Part::closeButton:
      requestClose(handle, Happening::CloseSource::click);
      break;
    case ElementNode::Part::minimize:
      setMinimized(handle, true);
      break;
    case ElementNode::Part::zoom:
      zoom(handle);
      break;
    default:
      break;
  }
}

std::optional<std::size_t> World::displayAt(Point p) const {
  for (std::size_t i = 0; i < displays_.size(); ++i)
    if (displays_[i].frame && displays_[i].frame->contains(p)) return i;
  return std::nullopt;
}

Point World::nearestScreenPoint(Point p) const {
  std::optional<Point> best;
  double bestDistance = 0;
  for (const Display& d : displays_) {
    if (!d.frame) continue;
    const Rect& f = *d.frame;
    // As the pointer stops at a screen's last row and column of points.
    const Point q{std::clamp(p.x, f.origin.x, f.origin.x + f.size.width - 1),
                  std::clamp(p.y, f.origin.y, f.origin.y + f.size.height - 1)};
    const double distance = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
    if (!best || distance < bestDistance) {
      best = q;
      bestDistance = distance;
    }
  }
  return best.value_or(p);
}

void World::dragTitleTo(Point p) {
  SimWindow* w = mutableWindow(titleDrag_->window);
  if (!w || w->params.fullscreen || w->minimized) return;
  const Point at = nearestScreenPoint(p);
  Rect frame = titleDrag_->frame;
  frame.origin.x += at.x - titleDrag_->from.x;
  frame.origin.y += at.y - titleDrag_->from.y;
  if (auto display = displayAt(at))
    frame.origin.y = std::max(frame.origin.y, displays_[*display].frame->origin.y + kMenuBarHeight);
  placeAt(*w, frame);
  titleDrag_->moved = true;
}

void World::dropTitleDrag(Point p) {
  const TitleDrag drag = *std::exchange(titleDrag_, std::nullopt);
  SimWindow* w = mutableWindow(drag.window);
  if (!w || !drag.moved) return;
  const std::optional<std::size_t> display = displayAt(nearestScreenPoint(p));
  if (!display || *display == displayOf(w->space)) return;
  w->space = desktopShown(*display);
  // Let go where a full-screen Space is shown, the window is off screen: its focus moves on.
  SimProcess* owner = mutableProcess(w->app);
  if (owner && owner->focused == w->handle && !isOnCurrentSpace(*w)) refocus(*owner);
}

}  // namespace vespane::desktop
