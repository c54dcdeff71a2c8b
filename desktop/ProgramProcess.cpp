/*
 * Builds the services of one launch and points system_ at them, so system_ is usable only while
 * this object lives. The launch has to be among the world's processes first, since its scheduler
 * owner is looked up there. ended() later drops the tap sources but destroys no service.
 */
#include "desktop/ProgramProcess.hpp"

#include "desktop/AccessibilityService.hpp"
#include "desktop/EventTapService.hpp"
#include "desktop/ScreensService.hpp"
#include "desktop/WindowServerService.hpp"
#include "desktop/WorkspaceService.hpp"
#include "desktop/World.hpp"
#include "host/DirectoryBundle.hpp"

namespace vespane::desktop {

ProgramProcess::ProgramProcess(World& world, AppHandle app, UserDefaults* defaults,
                               std::shared_ptr<Bundle> main, std::vector<LogSink*> echoes)
    : app_(app) {
  const SimProcess* self = world.processes().process(app);
  // The main queue and run loop are made for this owner; an app that is not running gives 0.
  const host::Scheduler::Owner owner = self ? self->owner : 0;
  accessibility_ = std::make_unique<AccessibilityService>(world, app);
  taps_ = std::make_unique<EventTapService>(world, app);
  windowServer_ = std::make_unique<WindowServerService>(world);
  screens_ = std::make_unique<ScreensService>(world.spaces());
  workspace_ = std::make_unique<WorkspaceService>(world, app);
  clock_ = world.scheduler().makeClock();
  mainQueue_ = world.scheduler().makeMainQueue(owner);
  runLoop_ = world.scheduler().makeRunLoop(owner);
  bundles_ = std::make_unique<host::DirectoryBundles>(std::move(main));
  log_ = std::make_unique<host::FanOutLogSink>(world.log(), std::move(echoes));

  system_.accessibility = accessibility_.get();
  system_.eventTaps = taps_.get();
  system_.windowServer = windowServer_.get();
  system_.screens = screens_.get();
  system_.workspace = workspace_.get();
  system_.clock = clock_.get();
  system_.mainQueue = mainQueue_.get();
  system_.runLoop = runLoop_.get();
  // Borrowed, not owned: the caller keeps the defaults alive.
  system_.defaults = defaults;
  system_.bundles = bundles_.get();
  system_.log = log_.get();
}

// Defined here because unique_ptr needs the service types complete, and the header only
// forward-declares them.
ProgramProcess::~ProgramProcess() = default;

void ProgramProcess::ended() {
  running_ = false;
  taps_->removeAllSources();
}

}  // namespace vespane::desktop
