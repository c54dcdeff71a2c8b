#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "desktop/Happening.hpp"
#include "host/FanOutLogSink.hpp"
#include "platform/Bundle.hpp"
#include "platform/Logger.hpp"
#include "platform/RunLoop.hpp"
#include "platform/System.hpp"
#include "platform/UserDefaults.hpp"

namespace vespane::desktop {

class World;
class AccessibilityService;
class EventTapService;
class WindowServerService;
class ScreensService;
class WorkspaceService;

inline constexpr const char* kProgramName = "Vespane";

// One launch of the program's own process: the services it sees, filled into its System. The
// services outlive the process (the program's objects may be torn down after it ended).
class ProgramProcess {
 public:
  // The process's defaults and main bundle, and where its log records go besides the world's.
  ProgramProcess(World& world, AppHandle app, UserDefaults* defaults, std::shared_ptr<Bundle> main,
                 std::vector<LogSink*> echoes);
  ~ProgramProcess();

  AppHandle app() const { return app_; }
  System& system() { return system_; }
  bool running() const { return running_; }
  // The process ended: its run-loop sources go, so no tap calls into it again.
  void ended();
  EventTapService& taps() { return *taps_; }
  AccessibilityService& accessibility() { return *accessibility_; }

 private:
  AppHandle app_;
  bool running_ = true;
  std::unique_ptr<AccessibilityService> accessibility_;
  std::unique_ptr<EventTapService> taps_;
  std::unique_ptr<WindowServerService> windowServer_;
  std::unique_ptr<ScreensService> screens_;
  std::unique_ptr<WorkspaceService> workspace_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<MainQueue> mainQueue_;
  std::unique_ptr<RunLoop> runLoop_;
  std::unique_ptr<Bundles> bundles_;
  std::unique_ptr<host::FanOutLogSink> log_;
  System system_;
};

}  // namespace vespane::desktop
