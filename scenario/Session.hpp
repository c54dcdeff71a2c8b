#pragma once

// The state of one scenario run, shared by the files that play each family of commands.

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/VespaneApp.hpp"
#include "desktop/Desktop.hpp"
#include "desktop/SwitchableBundle.hpp"
#include "desktop/appkit/AppKitWorld.hpp"
#include "host/LayeredDefaults.hpp"
#include "host/MemoryDefaults.hpp"
#include "host/ProgramBundle.hpp"
#include "picture/Scene.hpp"
#include "platform/Failure.hpp"
#include "scenario/Command.hpp"
#include "scenario/HandleNames.hpp"
#include "scenario/Runner.hpp"
#include "scenario/Transcript.hpp"

namespace vespane::scenario {

// Happenings that expectations consume, one family each.
enum class Family { alert, openedURL, prompt, relaunch, updateCheck };

class Session {
 public:
  explicit Session(RunOptions options);
  ~Session();

  // Plays a command; the failure ("expected …, got …"), if any.
  Outcome play(const Command& command);
  // After every command: run what is due, start relaunched instances of the program, print.
  void settle();
  // Draws the program's shown windows, as the screen would.
  void drawShownWindows();
  void printNew();

  // Names.
  desktop::AppHandle app(const std::string& handle) const;  // 0: none (vespane not running)
  std::optional<desktop::WindowHandle> window(const std::string& handle) const;
  // `pid` and `number` name a process or window that the world has let go of.
  std::string appName(desktop::AppHandle app, std::int32_t pid = 0) const;
  std::string windowName(desktop::WindowHandle window, std::uint32_t number = 0) const;
  bool madeByScenario(desktop::WindowHandle window) const;
  // The point a user action aims at; none when the window is not there.
  std::optional<Point> point(const Arg& arg) const;

  // The program.
  // Why the program could not be launched, if it could not.
  Outcome launchProgram(std::int32_t pid);
  void startProgram(desktop::AppHandle process);
  // The running instance's delegate; null when the program is not running.
  VespaneAppDelegate* program() const;
  // Whether the program was launched in this run, running or not.
  bool programLaunched() const { return !launches_.empty(); }
  // For `expect exited`: marks the first ended launch of the program that no `expect exited` has
  // seen as seen; false when there is none.
  bool takeExitedLaunch();
  // The program window a reserved handle names (`exceptions`, `about`); null for another handle
  // or when it has none.
  std::shared_ptr<Window> programWindow(std::string_view handle) const;
  // The reserved handle of a program window; empty for another window.
  std::string_view programWindowHandle(const std::shared_ptr<Window>& window) const;
  // The program's text for a catalogue key, as its string table has it now (the key itself when
  // the table lacks it).
  std::string text(const std::string& key) const;
  // A path inside the scenario's sandbox (made on first use).
  std::string sandboxPath(const std::string& path);
  const std::string& sandboxFolder() const { return sandbox_; }  // empty until made
  // The simulated Mac's path of a path inside the sandbox; others as they are.
  std::string simulatedPath(const std::string& path) const;

  // Writes a picture of the world as it is now, with what is in view for the moment; the
  // failure, if any. With makeFolders, the folders on the way are made when missing.
  Outcome takePicture(const std::string& path, bool makeFolders = false);
  picture::Moment moment;  // the open status menu, the last alert: in view until the next action
  std::optional<Point> pointer;  // where the last press, drag or release was
  // The scene as a person sees it now.
  picture::Scene scene();

  // What expectations may still check. The session keeps it here, and the world keeps only
  // what has not been printed and gathered yet: a long run holds what it can still check, not
  // everything that happened.
  // Takes the happenings and log records that came since the last call into the lists below.
  void gather();
  // Gathers, then lets the world forget what is printed and gathered; between lines only.
  void letGo();
  // The close monitor's records (category "CloseMonitor") no `expect log` has checked, in order.
  std::deque<LogRecord> uncheckedLog;
  // The happenings of each family that no expectation has consumed since the family's last
  // negative expectation, in order.
  std::map<Family, std::deque<desktop::Happening>> unconsumed;
  std::uint64_t menuRebuildsSeen = 0;  // rebuilds counted by the last `expect menu-rebuilds`

  RunOptions options;
  std::unique_ptr<desktop::Desktop> desktop;
  desktop::AppKitWorld* kit = nullptr;  // the desktop's
  UserDefaults* defaults = nullptr;     // the program's own domain
  host::ProgramBundleOptions bundleOptions;
  // The program's main bundle, shared by every launch; `strings … now` puts another table in.
  std::shared_ptr<desktop::SwitchableBundle> programBundle;
  // A bundle for the next launch (or for now) from the options as they are.
  std::shared_ptr<Bundle> makeProgramBundle() const;
  std::string resources;
  HandleNames apps;
  HandleNames windows;
  Transcript transcript;

 private:
  // Declared after the desktop, so that they go before it.
  std::unique_ptr<host::MemoryDefaults> memoryDefaults_;
  // The program's domain over the global one holding the person's locale (the shell only).
  std::unique_ptr<host::LayeredDefaults> searchedDefaults_;
  struct Launch {
    desktop::AppHandle app = 0;
    std::shared_ptr<VespaneAppDelegate> delegate;
    bool exitChecked = false;  // an `expect exited` has seen this process end
  };
  std::vector<Launch> launches_;  // every launch of the program; the last is current
  std::unordered_set<desktop::AppHandle> programApps_;  // the processes of those launches
  std::string sandbox_;
  // Cursors, as numbers of happenings and log records (see Journal).
  std::size_t printedHappenings_ = 0;
  std::size_t gatheredHappenings_ = 0;
  std::size_t gatheredLog_ = 0;
  // The program windows drawn last, and the happenings there were then (see drawShownWindows).
  std::unordered_set<desktop::WindowHandle> drawnWindows_;
  std::size_t drawnAfter_ = 0;
};

// After each line: what stays in view for the moment, given the happenings from number `before`
// on.
void noteMoment(Session& s, const Command& c, std::size_t before);
// The picture the runner takes after an action line (with picturesEachAction); the failure, if
// any.
Outcome picturesAfter(Session& s, const Command& c);

}  // namespace vespane::scenario
