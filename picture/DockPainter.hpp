#pragma once

// The Dock along the bottom of the first screen, in front of the windows: an icon for each
// application in the order they started, a dot under each one that runs, then a divider and
// the minimized windows' tiles. The world keeps no frame for it (windows may lie behind it);
// only a person's picture has one.

#include <optional>
#include <string>
#include <vector>

#include "desktop/Dock.hpp"
#include "picture/Canvas.hpp"

namespace vespane::picture {

struct DockLayout {
  Rect frame;               // the Dock's plate; empty when it shows nothing
  std::vector<Rect> icons;  // as the Dock's icons
  std::vector<Rect> tiles;  // as its tiles
};

// Where the Dock's parts lie on `screen`: centred along its bottom edge, shrunk as a Mac
// shrinks it when it would not fit the screen's width.
DockLayout dockLayout(const desktop::Dock& dock, Rect screen);

// The plate with its shadow: all a change of the Dock can touch.
std::optional<Rect> dockReach(const desktop::Dock& dock, Rect screen);

// The word a simulated application's icon shows, having no artwork: its name, else its
// bundle's file name, else its identifier.
std::string dockLabel(const desktop::DockIcon& icon);

// Marks "dock" for the plate, "dock-icon:N" and "dock-tile:N" (from 0) for its parts.
void paintDock(Canvas& canvas, const desktop::Dock& dock, Rect screen);

}  // namespace vespane::picture
