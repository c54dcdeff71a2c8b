#pragma once

// The simulated Mac's state: screens and their Spaces, processes, windows, event taps and what the
// system answers the program. Desktop drives it; the services of desktop/ read it and change it
// only through its operations. Main thread only, but for runOnThread.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "desktop/AppParams.hpp"
#include "desktop/Dock.hpp"
#include "desktop/ElementTree.hpp"
#include "desktop/Happening.hpp"
#include "desktop/Journal.hpp"
#include "desktop/Result.hpp"
#include "desktop/SimTap.hpp"
#include "desktop/Spaces.hpp"
#include "desktop/SystemAnswers.hpp"
#include "desktop/WindowParams.hpp"
#include "host/MemoryLogSink.hpp"
#include "host/Scheduler.hpp"
#include "platform/Accessibility.hpp"
#include "platform/EventTaps.hpp"
#include "platform/Geometry.hpp"
#include "platform/Value.hpp"
#include "platform/Workspace.hpp"

namespace vespane::desktop {

class ProgramProcess;

struct AXFault {
  std::optional<AXError> error;  // none: a wrong type
  std::optional<int> remaining;  // none: every read
};

// One launch of one process, while it runs: the world lets go of it when it ends.
struct SimProcess {
  AppHandle handle = 0;
  AppParams params;  // as launched (pid and path filled in), then as changed while it runs
  host::Scheduler::Owner owner = 0;
  bool hidden = false;
  bool isProgram = false;
  WindowHandle focused = 0;
  std::vector<WindowHandle> windows;  // open, oldest first
  std::map<std::string, AXFault> faults;

  std::int32_t pid() const { return params.pid.value_or(0); }
};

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

class World {
 public:
  explicit World(host::Scheduler::Mode mode);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  host::Scheduler& scheduler() { return scheduler_; }
  host::MemoryLogSink& log() { return memoryLog_; }

  // Screens and Spaces (see Spaces).
  Spaces& spaces() { return spaces_; }
  const Spaces& spaces() const { return spaces_; }

  // Processes. A pid is unique among the running processes.
  Result<AppHandle> launch(AppParams params);  // params.pid is set
  Status change(AppHandle app, const AppChange& change);
  Status setCloseHandler(AppHandle app, std::function<void(WindowHandle)> handler);
  // Whether the process's menus hold a Close item for Command-W, asked at each key.
  Status setCloseItemQuery(AppHandle app, std::function<bool()> query);
  // A polite quit request (terminate); whether it could be sent.
  bool terminate(AppHandle app);
  // The process ends by itself (or accepted a quit request): its windows go with it.
  Status endProcess(AppHandle app, bool byQuitRequest);
  Status setHidden(AppHandle app, bool hidden);
  // The application comes to the front with its windows, in their own order; its focused window
  // stays when on screen, else its front-most window on screen takes over. `switchSpace` (the
  // person's Command-Tab, the Dock): with no window on screen, the Space of its front-most one
  // that is not minimized becomes current first. The program's own activation switches none.
  Status activate(AppHandle app, bool switchSpace = false);
  // Why the application cannot be acted on: never launched, or ended.
  Refusal noProcess(AppHandle app) const;
  // The running process, or null.
  const SimProcess* process(AppHandle app) const;
  const SimProcess* processWithPid(std::int32_t pid) const;
  std::size_t processCount() const { return processes_.size(); }  // running
  // The first pid from `from` on that no running process has; past the largest pid it goes on
  // from 100, as the kernel's count does.
  std::int32_t freePid(std::int64_t from) const;
  // The next default pid of the control API's launches: 501, 502, …
  std::int32_t nextDefaultPid() { return 501 + defaultPids_++; }

  // Windows.
  Result<WindowHandle> openWindow(AppHandle app, const WindowParams& params,
                                  Opening how = Opening::byApplication);
  // The open window, or null.
  const SimWindow* window(WindowHandle w) const;
  std::size_t windowCount() const { return windows_.size(); }  // open
  // Why the window cannot be acted on: never opened, or closed.
  Refusal noWindow(WindowHandle w) const;
  bool isShown(const SimWindow& w) const { return w.visible; }
  // Shown, on a current Space, neither minimized nor hidden, and not a palette hidden while its
  // application is not front-most.
  bool isOnScreen(const SimWindow& w) const;
  // On a Space that some screen shows now.
  bool isOnCurrentSpace(const SimWindow& w) const;
  // Shown windows of every process, front to back (higher layers first).
  std::vector<const SimWindow*> windowsFrontToBack() const;
  // An application's shown windows, front to back.
  std::vector<WindowHandle> windowsOf(AppHandle app) const;
  // The front-most on-screen window at the point; none on a point of no screen.
  const SimWindow* windowAt(Point p) const;
  Status focus(WindowHandle w);
  void bringToFront(WindowHandle w);
  // In front, and its application's focused window (a program window made key).
  void orderFront(WindowHandle w);
  // Minimizing refuses a window that is minimized already or whose minimize button is disabled
  // (a full-screen window's is). Restoring is a click on its tile in the Dock: it comes in front,
  // focused, its application in front and its Space current; it refuses a window that is not
  // minimized.
  Status setMinimized(WindowHandle w, bool minimized);
  // Whether the window's style allows that title-bar button now ("AXEnabled").
  bool isButtonEnabled(const SimWindow& w, ElementNode::Part button) const;
  // The zoom button: a standard window goes full screen on a new Space of its screen, a
  // full-screen window back to the frame and Space it had; either way it comes in front,
  // focused, its application front-most.
  Status zoom(WindowHandle w);
  void setVisible(WindowHandle w, bool visible);
  Status moveToSpace(WindowHandle w, int space);
  void setTitle(WindowHandle w, const std::string& title);
  Status setFieldFault(WindowHandle w, const std::string& key, FieldFault fault);
  void requestClose(WindowHandle w, Happening::CloseSource by);
  // The application closes the window (by itself, or after a close request).
  Status close(WindowHandle w);
  // The person cancels the save sheet on the window.
  Status dismissSheet(WindowHandle w);

  // The Dock (WorldDock.cpp). An application the person's story started gets an icon, or takes
  // back the one an ended launch of it left (the same bundle identifier; with none, the name).
  void putInDock(AppHandle app);
  // A click on the application's icon: it comes to the front as with Command-Tab; then, with no
  // window on screen, its most recently minimized window comes back, or with none it gets the
  // reopen event, on which it may open `reopened`. The window it opened, if any.
  Result<std::optional<WindowHandle>> dockClick(AppHandle app, const WindowParams& reopened);
  Dock dock() const;

  // Accessibility answers.
  void setAXFault(AppHandle app, const std::string& attribute, std::optional<AXFault> fault);
  // The fault an answer for the attribute has now (counting the read), or none.
  std::optional<AXFault> takeAXFault(AppHandle app, const std::string& attribute);
  void countAccessibilityCall() { ++accessibilityCalls_; }
  std::uint64_t accessibilityCalls() const { return accessibilityCalls_; }

  // The window server.
  void setWindowListFailure(std::optional<int> count);  // none: until cleared
  void clearWindowListFailure();
  // Whether this request fails (counting it).
  bool windowListFailsNow();
  // A recorded list the window server answers with in place of the world's windows; none: the
  // world's own windows.
  void loadWindowList(std::optional<Array> entries) { loadedWindowList_ = std::move(entries); }
  const std::optional<Array>& loadedWindowList() const { return loadedWindowList_; }
  // Set while a key that cannot become an NSEvent passes.
  void setKeyWithoutNSEvent(bool without) { keyWithoutNSEvent_ = without; }
  bool keyWithoutNSEvent() const { return keyWithoutNSEvent_; }

  // Installed applications.
  void install(const std::string& bundleID, const std::string& path);
  void uninstall(const std::string& bundleID);
  std::optional<std::string> installedPath(const std::string& bundleID) const;

  // What the system answers the program.
  SystemAnswers& answers() { return answers_; }
  const SystemAnswers& answers() const { return answers_; }

  // Input and taps (WorldInput.cpp).
  InputVerdict dispatch(Event event);
  std::shared_ptr<SimTap> createTap(const SimTap::Params& params);
  void enableTap(SimTap& tap, bool enable);
  // The tap's run-loop source was added to the main run loop, or taken off it.
  void tapSourceAdded(SimTap& tap);
  void tapSourceRemoved(SimTap& tap);
  // The system disables every tap of that kind; its callback gets the notice (timeout or user
  // input) at once when its source is on the run loop, else with the next event.
  void disableTaps(TapKind kind, EventType reason);
  bool hasTap(TapKind kind) const;
  std::optional<InputVerdict> lastVerdict() const { return lastVerdict_; }
  std::optional<AppHandle> frontmost() const { return frontmost_; }

  // The program's processes: every launch, the last is current.
  void adoptProgram(std::unique_ptr<ProgramProcess> program);
  ProgramProcess* currentProgram() const;
  // Starts the program in a process that its own relaunch launched; none: relaunches start a
  // plain process.
  void setRelaunchStarter(std::function<Result<AppHandle>(std::int32_t pid)> starter);
  // A relaunch's new process (the program when a starter is set).
  Result<AppHandle> launchRelaunched(const AppParams& params);
  // A relaunch request the launcher keeps outstanding until it is finished.
  struct HeldRelaunch {
    AppHandle requester = 0;
    std::string path;
    Workspace::OpenCompletion completion;
  };
  void holdNextRelaunch() { holdNextRelaunch_ = true; }
  // Whether the launcher is to keep this request (once per holdNextRelaunch).
  bool takeHoldNextRelaunch() { return std::exchange(holdNextRelaunch_, false); }
  void keepRelaunch(HeldRelaunch held) { heldRelaunch_ = std::move(held); }
  std::optional<HeldRelaunch> takeHeldRelaunch() {
    return std::exchange(heldRelaunch_, std::nullopt);
  }
  bool relaunchOutstanding() const { return heldRelaunch_.has_value(); }

  // What happened (see Journal).
  Journal& journal() { return journal_; }
  const Journal& journal() const { return journal_; }

  // Relaunch completions run on their own threads; joined before the world goes away.
  void runOnThread(std::function<void()> work);

 private:
  // The Spaces see the windows and processes they hold.
  friend class Spaces;

  // The window lies on `screen` as it lay on `from` (moved back to end at its right or bottom
  // edge), or fills it when full screen.
  void layOnto(SimWindow& w, const Rect& from, const Rect& screen);

  SimProcess* mutableProcess(AppHandle app);
  SimWindow* mutableWindow(WindowHandle w);
  // The one way a window goes away. Its application's focus moves on; no happening is recorded.
  void takeAway(WindowHandle w);
  void afterDelay(const SimProcess& p, Micros delay, std::function<void()> work);
  // Its focused window becomes its front-most window on screen, or none.
  void refocus(SimProcess& p);
  // What brings an application to the front when it is not a palette's or a toolbar strip's.
  static bool countsForActivation(const SimWindow& w);
  // After the front-most application hid or ended: the owner of the front-most layer-0 window
  // on screen, or none.
  void passFront();
  // A delivered press on the window: its application comes to the front, the window in front
  // of its layer and focused; no other window moves.
  void activateByPress(WindowHandle w);
  // Command-Option-W: the application's standard windows on screen, front to back, each asked
  // as its close button would ask.
  void closeAllByKey(const SimProcess& p);
  // Title bars (WorldTitleBar.cpp). What a press and release on a title-bar button do.
  void pressButton(WindowHandle w, ElementNode::Part button);
  // A title-bar drag: the window follows the pointer, below the menu bar of the screen under it;
  // let go on another screen, it joins that screen's desktop Space.
  void dragTitleTo(Point p);
  void dropTitleDrag(Point p);
  void enterFullScreen(SimWindow& w);
  void leaveFullScreen(SimWindow& w);
  // The window and its parts laid out on a new frame; a sheet that is up hangs on it again.
  void placeAt(SimWindow& w, const Rect& frame);
  // The next default frame on the display, counting it.
  Rect cascadeFrame(std::size_t display);
  Rect fullScreenFrame(const SimWindow& w, const Rect& screen) const;
  void showSheet(SimWindow& w);
  std::vector<std::shared_ptr<SimTap>> liveTaps() const;
  // The process ended: its taps are never called again.
  void endTapsOf(AppHandle app);
  void deliverNotice(SimTap& tap, EventType notice);
  Event* invoke(SimTap& tap, EventType type, Event* event);
  void deliver(const Event& event, InputVerdict verdict);

  host::Scheduler scheduler_;
  std::unique_ptr<Clock> clock_;
  host::MemoryLogSink memoryLog_;
  Journal journal_;
  Spaces spaces_;

  std::unordered_map<AppHandle, SimProcess> processes_;
  std::unordered_map<std::int32_t, AppHandle> pids_;  // of the running processes
  std::unordered_map<WindowHandle, SimWindow> windows_;
  std::vector<WindowHandle> zOrder_;  // open windows, front first
  std::optional<AppHandle> frontmost_;
  std::vector<DockIcon> dockIcons_;  // their running flags are filled in when read
  std::uint64_t minimizings_ = 0;
  std::optional<InputVerdict> lastVerdict_;
  // The title-bar button a delivered press went down on.
  struct PressedButton {
    WindowHandle window = 0;
    ElementNode::Part button = ElementNode::Part::closeButton;
  };
  std::optional<PressedButton> pressedButton_;
  // A window taken by its title bar, until the button comes up.
  struct TitleDrag {
    WindowHandle window = 0;
    Point from;
    Rect frame;  // at the press
    bool moved = false;
  };
  std::optional<TitleDrag> titleDrag_;

  std::optional<int> windowListFailures_;  // none: no failure
  bool windowListFailsForever_ = false;
  std::map<std::string, std::string> installed_;  // bundle identifier → path
  std::optional<Array> loadedWindowList_;
  bool keyWithoutNSEvent_ = false;
  bool holdNextRelaunch_ = false;
  std::optional<HeldRelaunch> heldRelaunch_;

  SystemAnswers answers_;
  std::vector<std::weak_ptr<SimTap>> taps_;  // in creation order
  std::vector<std::unique_ptr<ProgramProcess>> programs_;
  std::function<Result<AppHandle>(std::int32_t pid)> relaunchStarter_;
  std::uint64_t accessibilityCalls_ = 0;
  int defaultPids_ = 0;

  AppHandle nextApp_ = 1;
  WindowHandle nextWindow_ = 1;
  std::uint32_t nextNumber_ = 1001;
  std::vector<std::thread> threads_;
};

}  // namespace vespane::desktop
