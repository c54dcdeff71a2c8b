#pragma once

// Where a window's parts lie, for a window whose frame is given: the title bar with its three
// buttons and its title, the toolbar under it, the content below. One layout for the world's
// elements and hit tests, the pictures and the live window, so a person clicks what the world
// has there.

#include <algorithm>

#include "desktop/WindowParams.hpp"
#include "platform/Geometry.hpp"

namespace vespane::desktop {

// The title bar: the top points of a window, above its toolbar.
inline constexpr double kTitleBarHeight = 28;

struct WindowChrome {
  static constexpr double kButtonSize = 14;
  static constexpr double kToolbarHeight = 24;

  Rect frame;

  Rect titleBar() const { return {frame.origin, {frame.size.width, kTitleBarHeight}}; }
  // The close, minimize or zoom button's square, left to right from 8 points in.
  Rect button(WindowArea area) const {
    const double step = area == WindowArea::minimize ? 1 : area == WindowArea::zoom ? 2 : 0;
    return {{frame.origin.x + 8 + 20 * step, frame.origin.y + 7}, {kButtonSize, kButtonSize}};
  }
  // The title is centred in this span and cut where it ends.
  Rect titleSpan() const {
    return {{frame.origin.x + 70, frame.origin.y + 6}, {std::max(0.0, frame.size.width - 140), 16}};
  }
  Rect toolbar() const {
    return {{frame.origin.x, frame.origin.y + kTitleBarHeight}, {frame.size.width, kToolbarHeight}};
  }
  Rect content() const {
    const double top = kTitleBarHeight + kToolbarHeight;
    return {{frame.origin.x, frame.origin.y + top},
            {frame.size.width, std::max(0.0, frame.size.height - top)}};
  }
  Rect area(WindowArea which) const {
    switch (which) {
      case WindowArea::close:
      case WindowArea::minimize:
      case WindowArea::zoom:
        return button(which);
      case WindowArea::title:
        return titleSpan();
      case WindowArea::toolbar:
        return toolbar();
      case WindowArea::content:
        return content();
    }
    return frame;
  }
  // The point a line naming the part aims at: its centre (the title's, however narrow the
  // window).
  Point aim(WindowArea which) const {
    if (which == WindowArea::title)
      return {frame.origin.x + frame.size.width / 2, frame.origin.y + 14};
    const Rect r = area(which);
    return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
  }
};

}  // namespace vespane::desktop
