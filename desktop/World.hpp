#pragma once

// The simulated Mac: its parts (the screens and their Spaces, the processes, the windows, the
// journal of what happened), and the rest it keeps itself: event taps and input, title bars, the
// Dock, the window server's faults, the launcher and what the system answers the program. Desktop
// hands the parts out; the services of desktop/ read the world and change it only through the
// parts' operations and its own. Main thread only, but for runOnThread.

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
#include "desktop/Processes.hpp"
#include "desktop/SimTap.hpp"
#include "desktop/Spaces.hpp"
#include "desktop/SystemAnswers.hpp"
#include "desktop/WindowParams.hpp"
#include "desktop/Windows.hpp"
#include "host/MemoryLogSink.hpp"
#include "host/Scheduler.hpp"
#include "platform/Accessibility.hpp"
#include "platform/EventTaps.hpp"
#include "platform/Geometry.hpp"
#include "platform/Result.hpp"
#include "platform/Value.hpp"
#include "platform/Workspace.hpp"

namespace vespane::desktop {

class ProgramProcess;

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

  // Processes and windows (see Processes and Windows).
  Processes& processes() { return processes_; }
  const Processes& processes() const { return processes_; }
  Windows& windows() { return windows_; }
  const Windows& windows() const { return windows_; }

  // The Dock (WorldDock.cpp). An application the person's story started gets an icon, or takes
  // back the one an ended launch of it left (the same bundle identifier; with none, the name).
  void putInDock(AppHandle app);
  // A click on the application's icon: it comes to the front as with Command-Tab; then, with no
  // window on screen, its most recently minimized window comes back, or with none it gets the
  // reopen event, on which it may open `reopened`. The window it opened, if any.
  Result<std::optional<WindowHandle>> dockClick(AppHandle app, const WindowParams& reopened);
  Dock dock() const;

  // Every call into the program's Accessibility service, counted.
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
  // The parts share the world: each reaches the others' state as their rules say.
  friend class Spaces;
  friend class Processes;
  friend class Windows;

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
  Processes processes_;
  Windows windows_;
  std::vector<DockIcon> dockIcons_;  // their running flags are filled in when read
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
  std::vector<std::thread> threads_;
};

}  // namespace vespane::desktop
