#pragma once

// Where the painters drew something a person can point at, in global points, as typed values:
// the hit map reads them as they are, and nobody parses a name back.

#include <cstdint>
#include <string>

#include "platform/Geometry.hpp"

namespace vespane::picture {

struct Mark {
  enum class Kind {
    window,  // a window's frame (window); the marks drawn since the previous window's are its own
    closeButton,     // its title-bar buttons (window), where the world has them
    minimizeButton,  //
    zoomButton,      //
    windowTitle,     // the span its title is drawn in (window)
    pointer,
    appleMenu,
    menuBarApp,   // the front application's name in the menu bar
    statusItem,   // the program's status item
    statusMenu,   // the open status menu
    menuRow,      // a row of it (index, from 0, separators counted)
    menuText,     // the ink of that row's title (index)
    alert,        // an alert's card, modal or inside a window's content
    alertButton,  // a button of it (title)
    sheet,        // a save sheet
    sheetButton,  // a button of it (title: save, dontSave or cancel)
    openPanel,
    panelItem,    // a bundle the open panel shows (index, from 0)
    panelCancel,  // its Cancel button
    button,       // a button of a program window's content (title)
    checkbox,     // a checkbox of it (title)
    rowButton,    // a button inside a list row (index: the row, from 1; title)
    list,         // a scrolling list (extent: the height of all its rows)
    row,          // a list row (title: the row's identity)
    rowText,      // the ink of a row's texts (title: the row's identity)
    scrollBar,    // a list's scroll bar
    dock,         // the Dock's plate
    dockIcon,     // an icon in the Dock (index, from 0)
    dockTile,     // a minimized window's tile in the Dock (index, from 0)
  };
  Kind kind = Kind::window;
  Rect frame;
  std::uint64_t window = 0;
  int index = 0;
  std::string title;
  double extent = 0;

  // The mark in words, for tests and the live window's test, which name what they click:
  // "window:1001", "close:1001", "menu-row:2", "row-button:1:Remove", "dock-icon:0".
  std::string name() const;
};

}  // namespace vespane::picture
