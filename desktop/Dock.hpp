#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktop/Handles.hpp"

namespace vespane::desktop {

// One application's icon in the Dock.
struct DockIcon {
  AppHandle app = 0;  // its latest launch, running or ended
  std::optional<std::string> bundleID;
  std::optional<std::string> name;
  std::string path;
  bool running = false;  // drawn with a dot under it
};

// A minimized window's tile, right of the icons.
struct DockTile {
  WindowHandle window = 0;
  AppHandle app = 0;
  std::string title;
};

// What the Dock along the bottom of the first screen shows, for whoever draws it. It covers no
// window's frame: windows may lie behind it.
struct Dock {
  std::vector<DockIcon> icons;  // in the order the applications first started
  std::vector<DockTile> tiles;  // in the order the windows were minimized
};

}  // namespace vespane::desktop
