/*
 * Turns a typed mark into its text form: a fixed word for its kind, followed where needed by the
 * window, index, title or extent that tells it from others of that kind.
 */
#include "picture/Mark.hpp"

namespace vespane::picture {

std::string Mark::name() const {
  const std::string n = std::to_string(index);
  const std::string w = std::to_string(window);
  // There is no default, so a compiler that checks switches over enums can point out a kind added
  // without a name.
  switch (kind) {
    case Kind::window:
      return "window:" + w;
    case Kind::closeButton:
      return "close:" + w;
    case Kind::minimizeButton:
      return "minimize:" + w;
    case Kind::zoomButton:
      return "zoom:" + w;
    case Kind::windowTitle:
      return "title:" + w;
    case Kind::pointer:
      return "pointer";
    case Kind::appleMenu:
      return "apple-menu";
    case Kind::menuBarApp:
      return "menu-bar-app";
    case Kind::statusItem:
      return "status-item";
    case Kind::statusMenu:
      return "status-menu";
    case Kind::menuRow:
      return "menu-row:" + n;
    case Kind::menuText:
      return "menu-text:" + n;
    case Kind::alert:
      return "alert";
    case Kind::alertButton:
      return "alert-button:" + title;
    case Kind::sheet:
      return "sheet";
    case Kind::sheetButton:
      return "sheet-button:" + title;
    case Kind::openPanel:
      return "open-panel";
    case Kind::panelItem:
      return "panel-item:" + n;
    case Kind::panelCancel:
      return "panel-cancel";
    case Kind::button:
      return "button:" + title;
    case Kind::checkbox:
      return "checkbox:" + title;
    case Kind::rowButton:
      // The number stands before the title, so the first colon after it ends the number even when
      // the title holds colons.
      return "row-button:" + n + ":" + title;
    case Kind::list:
      // std::to_string writes a double with six decimals: 480 becomes "list:480.000000".
      return "list:" + std::to_string(extent);
    case Kind::row:
      return "row:" + title;
    case Kind::rowText:
      return "row-text:" + title;
    case Kind::scrollBar:
      return "scroll-bar";
    case Kind::dock:
      return "dock";
    case Kind::dockIcon:
      return "dock-icon:" + n;
    case Kind::dockTile:
      return "dock-tile:" + n;
  }
  // Reached only by a value outside the enumeration.
  return {};
}

}  // namespace vespane::picture
