#pragma once

// Screens and their Spaces. Displays have separate Spaces: each screen shows one of its own. A new
// Space takes the lowest number no Space ever had. The first screen's Spaces exist while no screen
// is attached, so a world without screens still has Space 1.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "desktop/Handles.hpp"
#include "platform/Geometry.hpp"
#include "platform/Result.hpp"

namespace vespane::desktop {

class World;
struct SimWindow;

class Spaces {
 public:
  explicit Spaces(World& world);
  Spaces(const Spaces&) = delete;
  Spaces& operator=(const Spaces&) = delete;

  void attachScreen(Size size, std::optional<Point> at = {});
  // Every screen goes. The windows keep their Spaces until a screen is attached, which becomes
  // the first screen and takes them as detaching the others one by one would.
  void detachAllScreens();
  // The screen at that index of the attached ones (0 = the first) goes: the desktop Space it
  // shows merges into the first screen's (the next one's when the first goes), its other Spaces
  // move there whole. The last one attached is all of them.
  Status detachScreen(std::size_t index);
  std::vector<Rect> screenFrames() const;
  int current(std::size_t screen = 0) const;  // 0 for a screen that is not there
  // The person switches to the Space: the owner of the front-most window it shows comes to the
  // front (none when it shows none). Nothing changes when it is current already.
  Status show(int space);

 private:
  // The world's windows live on these Spaces: they make and leave them as they come and go.
  friend class World;
  friend class Processes;
  friend class Windows;

  struct Display {
    // None: detached. Either every display is attached or none is; the displays kept through a
    // time without screens give their windows to the next screen attached.
    std::optional<Rect> frame;
    Rect lastFrame;  // while detached: the frame it had
    int current = 1;
    int cascade = 0;  // steps of the next default frame from the first place
  };
  struct Space {
    std::size_t display = 0;
    WindowHandle fullScreenWindow = 0;  // 0: a desktop Space
    int previous = 0;                   // current on its display before this one was made
  };

  void comeBack(const Rect& screen);
  // The Spaces of display `gone` come onto display `onto` as a detach of `gone` says; `from` is
  // the frame `gone` had. The displays themselves stay as they are.
  void foldDisplay(std::size_t gone, std::size_t onto, const Rect& from);
  // A new Space of the display, with the lowest number never used.
  int makeSpace(std::size_t display, WindowHandle fullScreenWindow, int previous);
  // A desktop Space of the display, made for a number never seen.
  void makeDesktopSpace(int space, std::size_t display);
  int lowestDesktopSpace(std::size_t display) const;
  // The desktop Space the display shows, or showed before the full-screen Space it shows now.
  int desktopShown(std::size_t display) const;
  Refusal noSpace(int space) const;
  bool exists(int space) const { return all_.count(space) > 0; }
  bool everUsed(int space) const { return usedSpaces_.count(space) > 0; }
  std::size_t displayOf(int space) const;
  // Shown now by its display.
  bool isCurrent(int space) const;
  // Its display shows it from now on.
  void makeCurrent(int space);
  // The window's Space goes when it was the window's own full-screen Space.
  void leave(const SimWindow& w);
  // After a switch to the display's current Space: its front-most window's owner comes forward.
  void frontAfterSwitch(std::size_t display);
  bool onSomeScreen(Point p) const;
  std::optional<std::size_t> displayAt(Point p) const;
  // The point itself when it lies on a screen, else the nearest point of one.
  Point nearestScreenPoint(Point p) const;

  World& world_;
  std::vector<Display> displays_;
  std::map<int, Space> all_;  // every Space that exists
  std::set<int> usedSpaces_;  // every number a Space ever had
};

}  // namespace vespane::desktop
