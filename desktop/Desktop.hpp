#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/AppParams.hpp"
#include "desktop/Dock.hpp"
#include "desktop/Happening.hpp"
#include "desktop/Journal.hpp"
#include "desktop/Result.hpp"
#include "desktop/SimTap.hpp"
#include "desktop/Spaces.hpp"
#include "desktop/SystemAnswers.hpp"
#include "desktop/WindowParams.hpp"
#include "host/MemoryDefaults.hpp"
#include "host/Scheduler.hpp"
#include "platform/Accessibility.hpp"
#include "platform/EventTaps.hpp"
#include "platform/Geometry.hpp"
#include "platform/RunLoop.hpp"
#include "platform/System.hpp"

namespace vespane {
class Bundle;
class LogSink;
class UserDefaults;
}  // namespace vespane

namespace vespane::host {
class MemoryLogSink;
}  // namespace vespane::host

namespace vespane::desktop {

class World;
class AppKitWorld;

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

// The simulated macOS desktop: screens, Spaces, processes, windows and the services the
// program sees. Tests, the scenario runner and the CLI drive it through this class; the
// program only through the `System` of its own process. Everything here is called on the
// driving (main) thread.
class Desktop {
 public:
  explicit Desktop(host::Scheduler::Mode mode = host::Scheduler::Mode::virtualTime);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  host::Scheduler& scheduler();

  // time
  Micros now() const;
  void runDue();
  void advance(Micros delta);

  // screens and spaces (see Spaces)
  Spaces& spaces();
  const Spaces& spaces() const;

  // applications and windows
  // Each refuses, with the reason, what cannot be done at this moment (a window of an application
  // that has ended, a pid in use, a window that has closed).
  Result<AppHandle> launchApp(const AppParams& params);
  Status changeApp(AppHandle app, const AppChange& change);
  // As a person's story opens it: see Opening::asLaunched.
  Result<WindowHandle> openWindow(AppHandle app, const WindowParams& params);
  Status focus(WindowHandle w);
  // Command-Tab: switches to a Space with its windows when none is on screen.
  Status activate(AppHandle app);
  // `minimized` false: a click on its tile in the Dock (see World::setMinimized).
  Status minimize(WindowHandle w, bool minimized);
  // A click on the application's Dock icon (see World::dockClick); the window it opened on the
  // reopen event, if any.
  Result<std::optional<WindowHandle>> dockClick(AppHandle app, const WindowParams& reopened = {});
  Status hide(AppHandle app, bool hidden);
  Status closeWindow(WindowHandle w);   // the application closes it by itself
  Status dismissSheet(WindowHandle w);  // the person cancels the save sheet on it
  Status moveWindow(WindowHandle w, int space);
  Status quitApp(AppHandle app);  // the application quits by itself
  // What the application does with a close request, from now on.
  void setOnCloseRequest(AppHandle app, std::function<void(WindowHandle)> handler);
  // A program window shown or ordered out; an ordered-out window is not open, not on screen
  // and not hit, but keeps its number and element tree.
  void setWindowVisible(WindowHandle w, bool visible);

  // faults
  // error nullopt = the answer comes back as a wrong type; count nullopt = every read.
  void setAXFault(AppHandle app, const std::string& attribute, std::optional<AXError> error,
                  std::optional<int> count);
  void clearAXFault(AppHandle app, const std::string& attribute);
  void setWindowListFailure(std::optional<int> count);  // nullopt = until cleared
  void clearWindowListFailure();
  Status setWindowField(WindowHandle w, const std::string& key, FieldFault fault);
  // From now on the window server answers every request with these entries (a recorded list,
  // used as it stands), the on-screen option keeping those whose "kCGWindowIsOnscreen" is absent,
  // true or a non-zero number; the windows of the world still answer Accessibility queries.
  void loadWindowList(Array entries);
  void clearLoadedWindowList();
  void install(const std::string& bundleID, const std::string& path);
  void uninstall(const std::string& bundleID);

  // input (returns whether the event reached the application)
  // Where a person aims at that area of an open window.
  std::optional<Point> partPoint(WindowHandle w, WindowArea area) const;
  // The element a press at the point would land on, as windowNode(window, node); none on a point
  // of no window.
  std::optional<std::uint64_t> elementAt(Point p) const;
  InputVerdict press(Point p);
  InputVerdict release(Point p);
  InputVerdict drag(Point p);
  // A key down, then its key up; the verdict is the key down's. `character` is the key
  // ("w"), modifiers are kModifier… flags.
  // `convertible` false: the event cannot be turned into an NSEvent (eventWithCGEvent: fails).
  InputVerdict key(std::uint64_t modifierFlags, const std::string& character, bool repeat,
                   bool convertible = true);
  std::optional<InputVerdict> lastInputVerdict() const;

  // the program's permissions and taps
  void setAccessibilityTrusted(bool on);
  // Secure event input (a password field has the keyboard): key events pass no tap.
  void setSecureInput(bool on);
  bool accessibilityTrusted() const;
  using Grant = desktop::Grant;
  void setInputMonitoring(Grant g);
  void setTapCreateFails(TapKind kind, bool fails);
  // The system disables that tap; its callback gets the notice (timeout or user input) at once
  // when its source is on the run loop, else with the next event.
  void disableTap(TapKind kind, EventType reason);
  void setTapTimeout(Micros timeout);                // default 1 s
  bool tapExists(TapKind kind) const;                // a tap of that kind is held by someone
  void setRelaunchOutcome(RelaunchOutcome outcome);  // default newProcess
  // The launcher keeps the next relaunch request outstanding: its process is not started and its
  // completion does not come back until finishRelaunch.
  void holdNextRelaunch();
  // Carries out the outstanding request with that outcome; false when none is outstanding.
  bool finishRelaunch(RelaunchOutcome outcome);
  bool relaunchOutstanding() const;
  // Starts the program in a process that its own relaunch launched: called with that process,
  // from its main queue, right after it starts. Without a starter the new process runs nothing.
  void setProgramStarter(std::function<void(AppHandle)> starter);

  // the program's process
  // Before launchProgramProcess: what its System uses. Null = the world's own (in-memory
  // defaults kept across launches, the bundle built from the program's resources).
  void setProgramDefaults(UserDefaults* defaults);
  void setProgramBundle(std::shared_ptr<Bundle> bundle);
  void addLogEcho(LogSink* sink);  // also receives every log record
  Result<AppHandle> launchProgramProcess(std::int32_t pid = 100);
  const System& programSystem() const;  // valid after launchProgramProcess
  System& programSystem();
  bool programRunning() const;
  std::optional<AppHandle> programApp() const;
  // The program's own process makes itself the front-most application (NSApp activate).
  void activateProgram();
  // The program's own process ends (NSApp terminate).
  void terminateProgram();

  // queries for expectations
  bool isRunning(AppHandle app) const;
  std::size_t openWindowCount(AppHandle app) const;  // any kind, any Space
  bool isOpen(WindowHandle w) const;                 // open and shown
  std::optional<AppHandle> frontmost() const;
  std::optional<WindowHandle> focusedWindow(AppHandle app) const;
  std::optional<AppHandle> appWithPid(std::int32_t pid) const;  // the live process
  std::int32_t pid(AppHandle app) const;                        // 0 once it has ended
  std::uint32_t windowNumber(WindowHandle w) const;
  std::optional<AppHandle> ownerOf(WindowHandle w) const;
  std::optional<Rect> windowFrame(WindowHandle w) const;
  std::vector<WindowHandle> windowsOf(AppHandle app) const;  // open, front to back
  std::uint64_t accessibilityCallCount() const;  // every call into the program's AX service
  // The windows on screen (on the current Space of their screen, neither minimized nor hidden),
  // front to back, higher layers first.
  std::vector<ShownWindow> windowsOnScreen() const;
  // What the Dock shows now, for drawing it.
  Dock dock() const;
  // The application's localized name; none when it has none or is unknown.
  std::optional<std::string> appName(AppHandle app) const;

  // what happened since construction (see Journal)
  Journal& journal();
  const Journal& journal() const;
  host::MemoryLogSink& log();  // the unified log (records of every logger)

  World& world();  // the services' shared state; for desktop/ internals
  // The AppKit side: status item and menus, arranged answers for alerts and open panels,
  // program windows, login item, updater. Every program launch is attached to it.
  AppKitWorld& appKit();

 private:
  // These outlive the world: the program's objects released with the world's queued work may
  // still call the AppKit services and the defaults.
  std::unique_ptr<AppKitWorld> appKit_;
  UserDefaults* programDefaults_ = nullptr;  // none: programMemoryDefaults_
  host::MemoryDefaults programMemoryDefaults_;
  std::shared_ptr<Bundle> programBundle_;
  std::vector<LogSink*> logEchoes_;
  std::unique_ptr<World> world_;
};

}  // namespace vespane::desktop
