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

void World::pressButton(WindowHandle handle, ElementNode::Part button) {
  const SimWindow* w = windows_.window(handle);
  if (!w || !windows_.isButtonEnabled(*w, button)) return;
  switch (button) {
    case ElementNode::Part::closeButton:
      windows_.requestClose(handle, Happening::CloseSource::click);
      break;
    case ElementNode::Part::minimize:
      windows_.setMinimized(handle, true);
      break;
    case ElementNode::Part::zoom:
      windows_.zoom(handle);
      break;
    default:
      break;
  }
}

void World::dragTitleTo(Point p) {
  SimWindow* w = windows_.mutableWindow(titleDrag_->window);
  if (!w || w->params.fullscreen || w->minimized) return;
  const Point at = spaces_.nearestScreenPoint(p);
  Rect frame = titleDrag_->frame;
  frame.origin.x += at.x - titleDrag_->from.x;
  frame.origin.y += at.y - titleDrag_->from.y;
  if (auto display = spaces_.displayAt(at))
    frame.origin.y =
        std::max(frame.origin.y, spaces_.displays_[*display].frame->origin.y + kMenuBarHeight);
  windows_.placeAt(*w, frame);
  titleDrag_->moved = true;
}

void World::dropTitleDrag(Point p) {
  const TitleDrag drag = *std::exchange(titleDrag_, std::nullopt);
  SimWindow* w = windows_.mutableWindow(drag.window);
  if (!w || !drag.moved) return;
  const std::optional<std::size_t> display = spaces_.displayAt(spaces_.nearestScreenPoint(p));
  if (!display || *display == spaces_.displayOf(w->space)) return;
  w->space = spaces_.desktopShown(*display);
  // Let go where a full-screen Space is shown, the window is off screen: its focus moves on.
  SimProcess* owner = processes_.mutableProcess(w->app);
  if (owner && owner->focused == w->handle && !windows_.isOnCurrentSpace(*w))
    windows_.refocus(*owner);
}

}  // namespace vespane::desktop
