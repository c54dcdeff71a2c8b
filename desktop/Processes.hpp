#pragma once

// The running processes of the world: their launches, what they are set to answer, which one is
// in front, and how they end.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/AppParams.hpp"
#include "desktop/Handles.hpp"
#include "host/Scheduler.hpp"
#include "platform/Accessibility.hpp"
#include "platform/Result.hpp"

namespace vespane::desktop {

class World;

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

class Processes {
 public:
  explicit Processes(World& world) : world_(world) {}
  Processes(const Processes&) = delete;
  Processes& operator=(const Processes&) = delete;

  // A pid is unique among the running processes. Each refuses, with the reason, what cannot be
  // done at this moment (an application that has ended, a pid in use).
  Result<AppHandle> launch(AppParams params);  // params.pid is set
  Status change(AppHandle app, const AppChange& change);
  // What the application does with a close request, from now on.
  Status setCloseHandler(AppHandle app, std::function<void(WindowHandle)> handler);
  // Whether the process's menus hold a Close item for Command-W, asked at each key.
  Status setCloseItemQuery(AppHandle app, std::function<bool()> query);
  // A polite quit request (terminate); whether it could be sent.
  bool terminate(AppHandle app);
  // The process ends by itself (or accepted a quit request): its windows go with it.
  Status endProcess(AppHandle app, bool byQuitRequest = false);
  Status setHidden(AppHandle app, bool hidden);
  // The application comes to the front with its windows, in their own order; its focused window
  // stays when on screen, else its front-most window on screen takes over. `switchSpace` (the
  // person's Command-Tab, the Dock): with no window on screen, the Space of its front-most one
  // that is not minimized becomes current first. The program's own activation switches none.
  Status activate(AppHandle app, bool switchSpace = true);
  std::optional<AppHandle> frontmost() const { return frontmost_; }

  // Why the application cannot be acted on: never launched, or ended.
  Refusal noProcess(AppHandle app) const;
  // The running process, or null.
  const SimProcess* process(AppHandle app) const;
  const SimProcess* processWithPid(std::int32_t pid) const;
  std::optional<AppHandle> appWithPid(std::int32_t pid) const;  // the live process
  bool isRunning(AppHandle app) const { return process(app) != nullptr; }
  std::int32_t pid(AppHandle app) const;  // 0 once it has ended
  // The application's localized name; none when it has none or is unknown.
  std::optional<std::string> appName(AppHandle app) const;
  std::optional<WindowHandle> focusedWindow(AppHandle app) const;
  std::size_t processCount() const { return all_.size(); }  // running
  // The first pid from `from` on that no running process has; past the largest pid it goes on
  // from 100, as the kernel's count does.
  std::int32_t freePid(std::int64_t from) const;
  // The next default pid of the control API's launches: 501, 502, …
  std::int32_t nextDefaultPid() { return 501 + defaultPids_++; }

  // error none = the answer comes back as a wrong type; remaining none = every read; no fault:
  // answers as they are.
  void setAXFault(AppHandle app, const std::string& attribute, std::optional<AXFault> fault);
  // The fault an answer for the attribute has now (counting the read), or none.
  std::optional<AXFault> takeAXFault(AppHandle app, const std::string& attribute);

 private:
  // The processes' windows, and the Spaces those lie on, change which one is in front.
  friend class World;
  friend class Windows;
  friend class Spaces;

  SimProcess* mutableProcess(AppHandle app);
  // After the front-most application hid or ended: the owner of the front-most layer-0 window
  // on screen, or none.
  void passFront();

  World& world_;
  std::unordered_map<AppHandle, SimProcess> all_;
  std::unordered_map<std::int32_t, AppHandle> pids_;  // of the running processes
  std::optional<AppHandle> frontmost_;
  AppHandle nextApp_ = 1;
  int defaultPids_ = 0;
};

}  // namespace vespane::desktop
