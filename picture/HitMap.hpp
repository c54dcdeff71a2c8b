#pragma once

// What a click at a point of a picture lands on, from the rectangles the painters drew: a
// person clicks exactly what they see.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture/Canvas.hpp"
#include "picture/Scene.hpp"

namespace vespane::picture {

struct HitTarget {
  enum class Kind {
    world,        // nothing of the program's interface: the world's own press and release
    statusItem,   // the program's status item in the menu bar
    menuRow,      // a row of the open status menu (index, from 0, as the rows were shown)
    menuOther,    // the open menu, not on a row (a separator, its margin)
    button,       // a button of a program window's content, or of the alert it presents
    rowButton,    // a button inside a list row (row, from 1)
    checkbox,     // a checkbox of a program window's content
    listRow,      // a list row, off its buttons (row, from 1)
    alertButton,  // a button of a modal alert in front of everything
    alertOther,   // the modal alert, off its buttons
    panelItem,    // a bundle of the open panel (index, from 0, as its items)
    panelCancel,  // the open panel's Cancel button
    panelOther,   // the open panel, off its rows and button
    sheetButton,  // a button of a save sheet (title: save, dontSave or cancel)
    dockIcon,     // an application's icon in the Dock (index, from 0, as the scene's Dock)
    dockTile,     // a minimized window's tile in the Dock (index, from 0, as the scene's Dock)
    dockOther,    // the Dock, off its icons and tiles
  };
  Kind kind = Kind::world;
  std::string title;         // a control's title, a row's identity
  int index = 0;             // the menu row or list row
  std::uint32_t window = 0;  // the window (its handle) a control is drawn in
};

class HitMap {
 public:
  // The rectangles of a drawing, in the order they were drawn.
  explicit HitMap(std::vector<Mark> marks);
  // Lays the scene out as the painters draw it, without keeping the pixels.
  static HitMap of(const Scene& scene);

  HitTarget at(Point p) const;

  // A scrolling list in a window, as drawn.
  struct ListArea {
    std::uint32_t window = 0;
    Rect frame;          // what shows of it
    double content = 0;  // the height of all its rows
  };
  // The list under the point in the front-most window there; none when the point is elsewhere.
  std::optional<ListArea> listAt(Point p) const;
  const std::vector<Mark>& marks() const { return marks_; }

 private:
  std::vector<Mark> marks_;
};

}  // namespace vespane::picture
