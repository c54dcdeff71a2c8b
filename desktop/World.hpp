#pragma once

// The world's state behind Desktop, shared by the services of desktop/. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "desktop/Desktop.hpp"
#include "desktop/ElementTree.hpp"
#include "host/MemoryDefaults.hpp"
#include "host/MemoryLogSink.hpp"
#include "host/Scheduler.hpp"
#include "platform/EventTaps.hpp"

namespace vespane::desktop {

class ProgramProcess;

struct AXFault {
  std::optional<AXError> error;  // none: a wrong type
  std::optional<int> remaining;  // none: every read
};

struct Process {
  AppHandle handle = 0;
  std::int32_t pid = 0;
  std::optional<std::string> bundleID;
  std::optional<std::string> name;
  std::string path;
  bool acceptsQuit = true;
  Micros quitDelay = 0;
  OnClose onClose = OnClose::close;
  Micros closeDelay = 0;
  Micros axLatency = 0;
  bool axDead = false;
  std::function<void(WindowHandle)> onCloseRequest;
  host::Scheduler::Owner owner = 0;
  bool running = true;
  bool hidden = false;
  bool isProgram = false;
  WindowHandle focused = 0;
  std::map<std::string, AXFault> faults;
};

struct Window {
  WindowHandle handle = 0;
  AppHandle app = 0;
  WindowSpec params;
  Rect frame;
  int space = 1;
  bool ownsSpace = false;  // a full-screen window made its Space
  bool minimized = false;
  bool open = true;
  bool visible = true;  // program windows can be ordered out
  std::uint32_t number = 0;
  WindowHandle dialogFor = 0;  // a dialog opened on a close request for that window
  std::map<std::string, FieldFault> fieldFaults;  // window-list key → how it is spoiled
  ElementTree tree;
};

// A created event tap. The run loop keeps the sources that are added, and each source keeps
// its tap; the world only watches taps (weakly) so that a tap nobody holds is gone.
struct Tap : EventTap {
  TapKind kind = TapKind::mouse;
  AppHandle process = 0;
  TapOptions options = TapOptions::defaultTap;
  std::uint64_t mask = 0;
  EventTapCallBack callback = nullptr;
  void* userInfo = nullptr;
  bool enabled = true;
  bool dead = false;  // its process ended: never called again
  int sourcesAdded = 0;
  std::optional<EventType> pendingNotice;
};

struct TapSource : RunLoopSource {
  std::shared_ptr<Tap> tap;
};

class World {
 public:
  explicit World(host::Scheduler::Mode mode);
  ~World();

  // processes and windows
  AppHandle launch(const AppSpec& params);  // params.pid is set
  WindowHandle openWindow(AppHandle app, const WindowSpec& params);
  Process* process(AppHandle app);
  const Process* process(AppHandle app) const;
  Process* liveProcessWithPid(std::int32_t pid);
  const Process* liveProcessWithPid(std::int32_t pid) const;
  Window* window(WindowHandle w);
  const Window* window(WindowHandle w) const;
  bool isShown(const Window& w) const;  // open and not ordered out
  bool isOnScreen(const Window& w) const;
  // Open, shown windows of every process, front to back (higher layers first).
  std::vector<const Window*> windowsFrontToBack() const;
  // The front-most on-screen window at the point.
  const Window* windowAt(Point p) const;
  void bringToFront(WindowHandle w);
  void setCurrentSpace(int space);
  void focus(WindowHandle w);
  void activate(AppHandle app);
  void setMinimized(WindowHandle w, bool minimized);
  void setHidden(AppHandle app, bool hidden);
  void setVisible(WindowHandle w, bool visible);

  void requestClose(WindowHandle w, Happening::CloseSource by);
  void closeNow(WindowHandle w);
  void endProcess(AppHandle app, bool byQuitRequest);
  // A polite quit request (terminate); whether the application accepted it.
  bool terminate(AppHandle app);
  void record(Happening h);

  // input
  InputVerdict dispatch(Event event);
  void deliverNotice(Tap& tap, EventType notice);
  std::vector<std::shared_ptr<Tap>> liveTaps() const;

  // relaunch completions run on their own threads; joined before the world goes away
  void runOnThread(std::function<void()> work);

  host::Scheduler scheduler;
  std::unique_ptr<Clock> clock;
  host::MemoryLogSink memoryLog;
  std::map<AppHandle, Process> processes;
  std::map<WindowHandle, Window> windows;
  std::vector<WindowHandle> zOrder;  // open windows, front first
  std::vector<Rect> screens;
  int currentSpace = 1;
  std::optional<AppHandle> frontmost;
  std::vector<Happening> happenings;
  std::optional<InputVerdict> lastVerdict;
  WindowHandle pressedClose = 0;  // the close button a delivered press went down on

  // faults of the window server
  std::optional<int> windowListFailures;  // none: no failure
  bool windowListFailsForever = false;
  std::optional<Array> loadedWindowList;  // answers in place of the world's windows
  bool keyWithoutNSEvent = false;         // set while a key that cannot become an NSEvent passes
  std::map<std::string, std::string> installed;  // bundle identifier → path

  // the program's permissions and taps
  bool trusted = false;
  Desktop::Grant inputMonitoring = Desktop::Grant::off;
  bool tapCreateFails[2] = {false, false};
  Micros tapTimeout = 1'000'000;
  std::vector<std::weak_ptr<Tap>> taps;  // in creation order
  RelaunchOutcome relaunchOutcome = RelaunchOutcome::newProcess;
  // A relaunch request the launcher keeps outstanding.
  struct HeldRelaunch {
    AppHandle requester = 0;
    std::string path;
    Workspace::OpenCompletion completion;
  };
  bool holdNextRelaunch = false;
  std::optional<HeldRelaunch> heldRelaunch;
  // Set while someone starts the program in relaunched processes: launches a program process
  // with that pid and posts the start to it. None: a relaunch starts a plain process.
  std::function<AppHandle(std::int32_t pid)> relaunchProgram;

  // the program's process
  UserDefaults* programDefaults = nullptr;  // none: programMemoryDefaults
  host::MemoryDefaults programMemoryDefaults;
  std::shared_ptr<Bundle> programBundle;
  std::vector<LogSink*> logEchoes;
  std::vector<std::unique_ptr<ProgramProcess>> programs;  // every launch; the last is current
  std::uint64_t accessibilityCalls = 0;
  int appLines = 0;  // launches through the control API, for default pids

 private:
  void afterDelay(const Process& p, Micros delay, std::function<void()> work);
  void refocus(Process& p);
  int unusedSpace() const;
  Event* invoke(Tap& tap, EventType type, Event* event);
  void deliver(const Event& event, InputVerdict verdict);

  AppHandle nextApp_ = 1;
  WindowHandle nextWindow_ = 1;
  std::uint32_t nextNumber_ = 1001;
  std::vector<std::thread> threads_;
};

}  // namespace vespane::desktop
