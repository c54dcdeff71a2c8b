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

void World::dragTitleTo(Point p) {
  SimWindow* w = mutableWindow(titleDrag_->window);
  if (!w || w->params.fullscreen || w->minimized) return;
  const Point at = spaces_.nearestScreenPoint(p);
  Rect frame = titleDrag_->frame;
  frame.origin.x += at.x - titleDrag_->from.x;
  frame.origin.y += at.y - titleDrag_->from.y;
  if (auto display = spaces_.displayAt(at))
    frame.origin.y =
        std::max(frame.origin.y, spaces_.displays_[*display].frame->origin.y + kMenuBarHeight);
  placeAt(*w, frame);
  titleDrag_->moved = true;
}

void World::dropTitleDrag(Point p) {
  const TitleDrag drag = *std::exchange(titleDrag_, std::nullopt);
  SimWindow* w = mutableWindow(drag.window);
  if (!w || !drag.moved) return;
  const std::optional<std::size_t> display = spaces_.displayAt(spaces_.nearestScreenPoint(p));
  if (!display || *display == spaces_.displayOf(w->space)) return;
  w->space = spaces_.desktopShown(*display);
  // Let go where a full-screen Space is shown, the window is off screen: its focus moves on.
  SimProcess* owner = mutableProcess(w->app);
  if (owner && owner->focused == w->handle && !isOnCurrentSpace(*w)) refocus(*owner);
}

}  // namespace vespane::desktop
