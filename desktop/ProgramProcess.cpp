#include "desktop/ProgramProcess.hpp"

#include "desktop/AccessibilityService.hpp"
#include "desktop/EventTapService.hpp"
#include "desktop/WindowServerService.hpp"
#include "desktop/WorkspaceService.hpp"
#include "desktop/World.hpp"
#include "host/DirectoryBundle.hpp"
#include "host/ProgramBundle.hpp"

namespace vespane::desktop {

void FanOutLogSink::write(const LogRecord& record) {
  first_.write(record);
  for (LogSink* echo : echoes_) echo->write(record);
}

ProgramProcess::ProgramProcess(World& world, AppHandle app) : app_(app) {
  const Process* self = world.process(app);
  const host::Scheduler::Owner owner = self ? self->owner : 0;
  accessibility_ = std::make_unique<AccessibilityService>(world, app);
  taps_ = std::make_unique<EventTapService>(world, app);
  windowServer_ = std::make_unique<WindowServerService>(world);
  screens_ = std::make_unique<ScreensService>(world);
  workspace_ = std::make_unique<WorkspaceService>(world, app);
  clock_ = world.scheduler.makeClock();
  mainQueue_ = world.scheduler.makeMainQueue(owner);
  runLoop_ = world.scheduler.makeRunLoop(owner);
  UserDefaults* defaults =
      world.programDefaults ? world.programDefaults : &world.programMemoryDefaults;
  std::shared_ptr<Bundle> main = world.programBundle;
  if (!main) {
    // The resources built with the program, in English whatever the machine's locale, so
    // that a run does not depend on where it runs.
    const std::string path = host::findResourceBundle(host::currentExecutablePath())
                                 .value_or("/Applications/Vespane.app");
    main = std::make_shared<host::ProgramBundle>(path, host::ProgramBundleOptions{}, defaults,
                                                 host::LocaleEnvironment{});
  }
  bundles_ = std::make_unique<host::DirectoryBundles>(std::move(main));
  log_ = std::make_unique<FanOutLogSink>(world.memoryLog, world.logEchoes);

  system_.accessibility = accessibility_.get();
  system_.eventTaps = taps_.get();
  system_.windowServer = windowServer_.get();
  system_.screens = screens_.get();
  system_.workspace = workspace_.get();
  system_.clock = clock_.get();
  system_.mainQueue = mainQueue_.get();
  system_.runLoop = runLoop_.get();
  system_.defaults = defaults;
  system_.bundles = bundles_.get();
  system_.log = log_.get();
}

ProgramProcess::~ProgramProcess() = default;

void ProgramProcess::ended() {
  running_ = false;
  taps_->removeAllSources();
}

}  // namespace vespane::desktop
