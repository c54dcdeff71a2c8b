/*
 * Answers one process's questions about running applications from the world's processes, with a
 * new RunningApp for each answer. Requests to open something are written to the journal first.
 * openApplication then either leaves the request with the world or passes it to completeRelaunch,
 * which launches on the calling thread and sends the report through World::runOnThread.
 */
#include "desktop/WorkspaceService.hpp"

#include "desktop/ProgramProcess.hpp"
#include "desktop/World.hpp"
#include "vespane/BuildInfo.hpp"

namespace vespane::desktop {

// The pid, identifier and name are copied once, here. For a handle with no process they keep their
// defaults: pid 0, no identifier, no name.
RunningApp::RunningApp(World& world, AppHandle app) : world_(world), app_(app) {
  if (const SimProcess* p = world_.processes().process(app)) {
    pid_ = p->pid();
    bundleID_ = p->params.bundleID;
    name_ = p->params.name;
  }
}

// Looked up on each call, unlike the copied fields, so an object handed out earlier notices when
// its process ends.
bool RunningApp::isTerminated() const {
  return world_.processes().process(app_) == nullptr;
}

bool RunningApp::terminate() {
  return world_.processes().terminate(app_);
}

// Two queries about one launch give two objects, so the handle and the world are compared, not the
// addresses. Another implementation of RunningApplication is never equal.
bool RunningApp::isEqual(const RunningApplication& other) const {
  auto* app = dynamic_cast<const RunningApp*>(&other);
  return app && app->app_ == app_ && &app->world_ == &world_;
}

RunningApplicationRef WorkspaceService::frontmostApplication() {
  if (!world_.processes().frontmost()) return nullptr;
  return std::make_shared<RunningApp>(world_, *world_.processes().frontmost());
}

// Never null, even once the process has ended; isTerminated tells the difference.
RunningApplicationRef WorkspaceService::currentApplication() {
  return std::make_shared<RunningApp>(world_, self_);
}

RunningApplicationRef WorkspaceService::runningApplicationWithProcessIdentifier(std::int32_t pid) {
  const SimProcess* p = world_.processes().processWithPid(pid);
  if (!p) return nullptr;
  return std::make_shared<RunningApp>(world_, p->handle);
}

std::optional<std::string> WorkspaceService::urlForApplicationWithBundleIdentifier(
    const std::string& bundleID) {
  return world_.installedPath(bundleID);
}

// The request is only recorded, and the answer is true whatever the string holds.
bool WorkspaceService::openURL(const std::string& url) {
  const SimProcess* self = world_.processes().process(self_);
  world_.journal().record(Happening{.kind = Happening::Kind::openedURL,
                                    .app = self_,
                                    .pid = self ? self->pid() : 0,
                                    .text = url});
  return true;
}

void WorkspaceService::openApplication(const std::string& path,
                                       const OpenConfiguration& configuration,
                                       OpenCompletion completion) {
  const SimProcess* self = world_.processes().process(self_);
  world_.journal().record(Happening{.kind = Happening::Kind::relaunchRequested,
                                    .app = self_,
                                    .pid = self ? self->pid() : 0,
                                    .configuration = configuration,
                                    .text = path});
  // The launch itself happens when the launcher answers, on the main thread; only the report
  // travels on the launcher's own thread, as NSWorkspace calls back on a queue of its own.
  if (world_.takeHoldNextRelaunch()) {
    // The completion moves into the held request, so nothing is launched or reported here.
    world_.keepRelaunch(World::HeldRelaunch{self_, path, std::move(completion)});
    return;
  }
  completeRelaunch(world_, self_, path, world_.answers().relaunch, std::move(completion));
}

void completeRelaunch(World& world, AppHandle requester, const std::string& path,
                      RelaunchOutcome outcome, Workspace::OpenCompletion completion) {
  const SimProcess* self = world.processes().process(requester);
  RunningApplicationRef launched;
  std::optional<std::string> error;
  switch (outcome) {
    case RelaunchOutcome::newProcess: {
      AppParams params;
      // A requester with pid 500 asks from 501, one that has ended from 101. Widening to 64 bits
      // first keeps the addition from overflowing at the largest pid.
      params.pid = world.processes().freePid(std::int64_t{self ? self->pid() : 100} + 1);
      // The built-in identifier and name stand in only for an ended requester; a live one without
      // them passes on none.
      params.bundleID =
          self ? self->params.bundleID : std::optional<std::string>(kVespaneBundleIdentifier);
      params.name = self ? self->params.name : std::optional<std::string>(kProgramName);
      params.path = path;
      if (auto app = world.launchRelaunched(params)) {
        launched = std::make_shared<RunningApp>(world, *app);
      } else {
        error = "The application \"" + path + "\" could not be launched.";
      }
      break;
    }
    case RelaunchOutcome::sameProcess:
      launched = std::make_shared<RunningApp>(world, requester);
      break;
    case RelaunchOutcome::error:
      error = "The application \"" + path + "\" could not be launched.";
      break;
  }
  // The report runs after this function may have returned, so the thread's work owns all it uses.
  // Each of the three outcomes has set either the application or the error, not both.
  world.runOnThread([completion = std::move(completion), launched = std::move(launched),
                     error = std::move(error)] {
    // Calling an empty std::function throws, which on this thread would end the program.
    if (completion) completion(launched, error);
  });
}

Image WorkspaceService::iconForFile(const std::string& path) {
  return Image{"icon:" + path, 32, 32, false};
}

}  // namespace vespane::desktop
