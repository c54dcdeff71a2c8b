#pragma once

// Which parts of a drawn scene a change touched, so that a redraw paints those alone.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture/Scene.hpp"
#include "platform/Geometry.hpp"

namespace vespane::picture {

// A scene told as what each piece of it looks like: two pieces told alike are drawn alike.
struct SceneParts {
  std::vector<Rect> screens;
  std::string whole;  // what may be drawn anywhere (the open menu, an alert, the status item)
  std::string menuBars;
  std::optional<Point> pointer;
  std::string dock;
  std::optional<Rect> dockReach;
  struct Window {
    std::uint64_t handle = 0;
    Rect reach;  // its frame with its shadow
    Rect titleBar;
    std::string look;  // all but what only its title bar shows
    std::string bar;   // what only its title bar shows
  };
  std::vector<Window> windows;  // back to front
};

SceneParts partsOf(const Scene& scene);

// The rectangles of the picture that differ between the two, in whole points; empty when
// nothing does. All of it (the screens' bounding box) when the screens changed.
std::vector<Rect> damageBetween(const SceneParts& before, const SceneParts& after, Rect all);

}  // namespace vespane::picture
