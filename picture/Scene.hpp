#pragma once

// What a picture shows, read from the world through its public operations: plain values that
// the painters draw, so drawing never reaches into the world's state.

#include <optional>
#include <string>
#include <vector>

#include "desktop/Desktop.hpp"
#include "desktop/appkit/MenuRow.hpp"
#include "platform/Geometry.hpp"
#include "platform/View.hpp"

namespace vespane::picture {

// A modal alert as a person sees it.
struct AlertLook {
  std::string message;
  std::string informative;
  std::vector<std::string> buttons;  // none: AppKit's single "OK"
  // Up and waiting for the person's answer (the live window), Escape pressing that button (from
  // 1) when it has one; else answered already and only still in view.
  bool waits = false;
  std::optional<int> cancel;
};

// The open panel as a person sees it while they pick: the application bundles where it starts.
// A scenario answers a panel before it runs (`panel-answer`); a person in the live window picks
// first, and the pick is played as that answer, then the click that runs the panel.
struct PanelLook {
  std::string message;
  std::vector<std::string> items;  // paths of the simulated Mac, in the order shown
};

// What is in view only for a moment, besides the world's lasting state. The world keeps
// neither: the status menu closes as soon as its rows are shown, and a modal alert is answered
// the moment it runs. Whoever drives the world knows when they were in view.
struct Moment {
  std::optional<std::vector<desktop::MenuRow>> statusMenu;  // the status menu, open
  std::optional<AlertLook> alert;                           // an alert in front of everything
  std::optional<PanelLook> openPanel;                       // a panel waiting for a pick
};

struct WindowLook {
  desktop::ShownWindow window;
  // The points a person aims at for the title-bar buttons, as the world lays them out.
  Point close, minimize, zoom;
  // A window of the program's own process: what its content draws now (none without content).
  bool isProgram = false;
  std::optional<ViewNode> content;
  // The key window of the front-most application: only it shows coloured buttons.
  bool active = false;
  // How far a person has scrolled its list down, in points: the scroll view's own state, which
  // the program neither sees nor sets (drawn no further than the list's end).
  double listScroll = 0;
};

struct StatusItemLook {
  std::string imageFile;  // a PNG of the button's image; empty: none to draw
  bool isTemplate = false;
  Size imageSize;
  std::string title;  // drawn instead when there is no image
};

struct Scene {
  std::vector<Rect> screens;
  std::vector<WindowLook> windows;       // back to front
  std::optional<std::string> frontName;  // the front-most application's name, for the menu bar
  std::optional<StatusItemLook> statusItem;
  std::string appIconFile;       // the program's icon artwork for its About window and alerts
  std::optional<Point> pointer;  // where the last mouse event happened (the driver knows)
  // Where the pointer rests between events, when someone follows it (the live window): a
  // full-screen window's title bar shows there as at the pointer.
  std::optional<Point> resting;
  desktop::Dock dock;  // drawn along the bottom of the first screen
  Moment moment;
};

// Reads the scene now. `resources` is the program's bundle folder (Vespane.app), where its
// images' files are found; empty: images are drawn as plain shapes. A view tree in the scene
// holds closures over the program's views: draw it before the world changes.
Scene sceneOf(desktop::Desktop& desktop, Moment moment, const std::string& resources);

}  // namespace vespane::picture
