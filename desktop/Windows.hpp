#pragma once

// The open windows of the world: where each lies, in what order, what its title bar allows, and
// what a close request does with it.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/ElementTree.hpp"
#include "desktop/Handles.hpp"
#include "desktop/Happening.hpp"
#include "desktop/WindowParams.hpp"
#include "platform/Geometry.hpp"
#include "platform/Result.hpp"

namespace vespane::desktop {

class World;
struct SimProcess;

// One open window (a program window ordered out is still open, only not shown). The world lets go
// of it when it closes; its handle is never used again.
struct SimWindow {
  WindowHandle handle = 0;
  AppHandle app = 0;
  WindowParams params;
  Rect frame;
  int space = 1;
  bool minimized = false;
  std::uint64_t minimizedOrder = 0;  // the count of minimizings when it was last minimized
  bool visible = true;               // program windows can be ordered out
  std::uint32_t number = 0;
  WindowHandle dialogFor = 0;  // a dialog opened on a close request for that window
  int layer = 0;
  int tabs = 1;
  // Parts with an entry of their own in the window list but no window of their own: a save
  // sheet while it is up, the toolbar strip of a full-screen window.
  struct Attached {
    std::uint32_t number = 0;
    Rect frame;
  };
  std::optional<Attached> sheet;
  std::optional<Attached> toolbarStrip;
  // The frame a window made full screen by its zoom button goes back to.
  std::optional<Rect> frameBeforeFullScreen;
  std::map<std::string, FieldFault> fieldFaults;  // window-list key → how it is spoiled
  ElementTree tree;
};

// What a person sees of a window on screen: enough to draw it.
struct ShownWindow {
  WindowHandle handle = 0;
  AppHandle app = 0;
  WindowKind kind = WindowKind::standard;
  std::string title;
  Rect frame;
  bool fullscreen = false;
  bool hasCloseButton = true;
  // The title-bar buttons its style allows now; a disabled one is drawn grey.
  bool closeEnabled = true;
  bool minimizeEnabled = true;
  bool zoomEnabled = true;
  double alpha = 1;
  std::optional<Rect> sheet;  // a save sheet up on it, hung under its title bar
};

class Windows {
 public:
  explicit Windows(World& world) : world_(world) {}
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  // Each refuses, with the reason, what cannot be done at this moment (a window of an
  // application that has ended, a window that has closed).
  // As a person's story opens it (see Opening::asLaunched), or as the application does.
  Result<WindowHandle> openWindow(AppHandle app, const WindowParams& params,
                                  Opening how = Opening::asLaunched);
  Status focus(WindowHandle w);
  void bringToFront(WindowHandle w);
  // In front, and its application's focused window (a program window made key).
  void orderFront(WindowHandle w);
  // Minimizing refuses a window that is minimized already or whose minimize button is disabled
  // (a full-screen window's is). Restoring is a click on its tile in the Dock: it comes in front,
  // focused, its application in front and its Space current; it refuses a window that is not
  // minimized.
  Status setMinimized(WindowHandle w, bool minimized);
  // The zoom button: a standard window goes full screen on a new Space of its screen, a
  // full-screen window back to the frame and Space it had; either way it comes in front,
  // focused, its application front-most.
  Status zoom(WindowHandle w);
  // A program window shown or ordered out; an ordered-out window is not open, not on screen
  // and not hit, but keeps its number and element tree.
  void setVisible(WindowHandle w, bool visible);
  Status moveToSpace(WindowHandle w, int space);
  void setTitle(WindowHandle w, const std::string& title);
  Status setFieldFault(WindowHandle w, const std::string& key, FieldFault fault);
  void requestClose(WindowHandle w, Happening::CloseSource by);
  // The application closes the window (by itself, or after a close request).
  Status close(WindowHandle w);
  // The person cancels the save sheet on the window.
  Status dismissSheet(WindowHandle w);

  // The open window, or null.
  const SimWindow* window(WindowHandle w) const;
  std::size_t windowCount() const { return all_.size(); }  // open
  // Why the window cannot be acted on: never opened, or closed.
  Refusal noWindow(WindowHandle w) const;
  bool isShown(const SimWindow& w) const { return w.visible; }
  bool isOpen(WindowHandle w) const;  // open and shown
  // Shown, on a current Space, neither minimized nor hidden, and not a palette hidden while its
  // application is not front-most.
  bool isOnScreen(const SimWindow& w) const;
  // On a Space that some screen shows now.
  bool isOnCurrentSpace(const SimWindow& w) const;
  // Whether the window's style allows that title-bar button now ("AXEnabled").
  bool isButtonEnabled(const SimWindow& w, ElementNode::Part button) const;
  // Shown windows of every process, front to back (higher layers first).
  std::vector<const SimWindow*> windowsFrontToBack() const;
  // The windows on screen (on the current Space of their screen, neither minimized nor hidden),
  // front to back, higher layers first.
  std::vector<ShownWindow> windowsOnScreen() const;
  // An application's shown windows, front to back.
  std::vector<WindowHandle> windowsOf(AppHandle app) const;
  // The front-most on-screen window at the point; none on a point of no screen.
  const SimWindow* windowAt(Point p) const;
  // The element a press at the point would land on, as windowNode(window, node); none on a point
  // of no window.
  std::optional<std::uint64_t> elementAt(Point p) const;
  // Where a person aims at that area of an open window.
  std::optional<Point> partPoint(WindowHandle w, WindowArea area) const;
  std::uint32_t windowNumber(WindowHandle w) const;  // 0 once it has closed
  std::optional<AppHandle> ownerOf(WindowHandle w) const;
  std::optional<Rect> windowFrame(WindowHandle w) const;

 private:
  // Processes, Spaces and input move windows as they change.
  friend class World;
  friend class Processes;
  friend class Spaces;

  SimWindow* mutableWindow(WindowHandle w);
  // The next default frame on the display, counting it.
  Rect cascadeFrame(std::size_t display);
  Rect fullScreenFrame(const SimWindow& w, const Rect& screen) const;
  void enterFullScreen(SimWindow& w);
  void leaveFullScreen(SimWindow& w);
  // The window lies on `screen` as it lay on `from` (moved back to end at its right or bottom
  // edge), or fills it when full screen.
  void layOnto(SimWindow& w, const Rect& from, const Rect& screen);
  // The window and its parts laid out on a new frame; a sheet that is up hangs on it again.
  void placeAt(SimWindow& w, const Rect& frame);
  void showSheet(SimWindow& w);
  // What brings an application to the front when it is not a palette's or a toolbar strip's.
  static bool countsForActivation(const SimWindow& w);
  // Its focused window becomes its front-most window on screen, or none.
  void refocus(SimProcess& p);
  // The one way a window goes away. Its application's focus moves on; no happening is recorded.
  void takeAway(WindowHandle w);
  void afterDelay(const SimProcess& p, Micros delay, std::function<void()> work);

  World& world_;
  std::unordered_map<WindowHandle, SimWindow> all_;
  std::vector<WindowHandle> zOrder_;  // open windows, front first
  std::uint64_t minimizings_ = 0;
  WindowHandle nextWindow_ = 1;
  std::uint32_t nextNumber_ = 1001;
};

}  // namespace vespane::desktop
