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
#include "desktop/Processes.hpp"
#include "desktop/SimTap.hpp"
#include "desktop/Spaces.hpp"
#include "desktop/SystemAnswers.hpp"
#include "desktop/WindowParams.hpp"
#include "desktop/Windows.hpp"
#include "host/MemoryDefaults.hpp"
#include "host/Scheduler.hpp"
#include "platform/Accessibility.hpp"
#include "platform/EventTaps.hpp"
#include "platform/Geometry.hpp"
#include "platform/Result.hpp"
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

  // applications and windows (see Processes and Windows)
  Processes& processes();
  const Processes& processes() const;
  Windows& windows();
  const Windows& windows() const;
  // A person's story starts the application: the next default pid (501, 502, …) when none is
  // given, and an icon in the Dock.
  Result<AppHandle> launchApp(const AppParams& params);
  // A click on the application's Dock icon (see World::dockClick); the window it opened on the
  // reopen event, if any.
  Result<std::optional<WindowHandle>> dockClick(AppHandle app, const WindowParams& reopened = {});

  // faults
  // error nullopt = the answer comes back as a wrong type; count nullopt = every read.
  void setAXFault(AppHandle app, const std::string& attribute, std::optional<AXError> error,
                  std::optional<int> count);
  void clearAXFault(AppHandle app, const std::string& attribute);
  void setWindowListFailure(std::optional<int> count);  // nullopt = until cleared
  void clearWindowListFailure();
  // From now on the window server answers every request with these entries (a recorded list,
  // used as it stands), the on-screen option keeping those whose "kCGWindowIsOnscreen" is absent,
  // true or a non-zero number; the windows of the world still answer Accessibility queries.
  void loadWindowList(Array entries);
  void clearLoadedWindowList();
  void install(const std::string& bundleID, const std::string& path);
  void uninstall(const std::string& bundleID);

  // input (returns whether the event reached the application)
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
  std::uint64_t accessibilityCallCount() const;  // every call into the program's AX service
  // What the Dock shows now, for drawing it.
  Dock dock() const;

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
