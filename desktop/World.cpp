/*
 * Builds and tears down the world that the parts share, and keeps state of its own beside them,
 * such as window-list failures, installed paths and the program's processes. A relaunch starts
 * through launchRelaunched and is reported through runOnThread. The report threads are kept until
 * the destructor joins them.
 */
#include "desktop/World.hpp"

#include "desktop/ProgramProcess.hpp"

namespace vespane::desktop {

// Relies on the members' declaration order: the clock comes from the scheduler, and the log takes
// a pointer to the clock.
World::World(host::Scheduler::Mode mode)
    : scheduler_(mode),
      clock_(scheduler_.makeClock()),
      memoryLog_(clock_.get()),
      journal_(scheduler_),
      spaces_(*this),
      processes_(*this),
      windows_(*this) {}

World::~World() {
  // Joined first, because each thread still calls the scheduler when its work ends.
  for (auto& t : threads_) t.join();
  // Queued work may hold the program's objects, whose destructors still call its services:
  // release it while the services exist.
  for (auto& [handle, p] : processes_.all_) scheduler_.dropOwner(p.owner);
}

// The window server, installed applications.

void World::setWindowListFailure(std::optional<int> count) {
  // No count means failing until cleared; zero or less means no failure.
  windowListFailsForever_ = !count;
  windowListFailures_.reset();
  if (count && *count > 0) windowListFailures_ = count;
}

void World::clearWindowListFailure() {
  windowListFailsForever_ = false;
  windowListFailures_.reset();
}

bool World::windowListFailsNow() {
  if (windowListFailsForever_) return true;
  if (!windowListFailures_) return false;
  // A count of 2 fails two requests: it drops to 1, then to 0 and is cleared, so the third
  // succeeds.
  if (--*windowListFailures_ <= 0) windowListFailures_.reset();
  return true;
}

void World::install(const std::string& bundleID, const std::string& path) {
  installed_.insert_or_assign(bundleID, path);
}

void World::uninstall(const std::string& bundleID) {
  installed_.erase(bundleID);
}

std::optional<std::string> World::installedPath(const std::string& bundleID) const {
  auto it = installed_.find(bundleID);
  if (it == installed_.end()) return std::nullopt;
  return it->second;
}

// The program's processes.

void World::adoptProgram(std::unique_ptr<ProgramProcess> program) {
  if (SimProcess* p = processes_.mutableProcess(program->app())) p->isProgram = true;
  programs_.push_back(std::move(program));
}

ProgramProcess* World::currentProgram() const {
  return programs_.empty() ? nullptr : programs_.back().get();
}

void World::setRelaunchStarter(std::function<Result<AppHandle>(std::int32_t pid)> starter) {
  relaunchStarter_ = std::move(starter);
}

Result<AppHandle> World::launchRelaunched(const AppParams& params) {
  // The starter receives the pid alone, and only one no process holds in pids_; otherwise a plain
  // process is launched.
  if (relaunchStarter_ && params.pid && !processes_.pids_.count(*params.pid))
    return relaunchStarter_(*params.pid);
  return processes_.launch(params);
}

void World::runOnThread(std::function<void()> work) {
  // Announced before the thread exists, so endExternal cannot come first.
  scheduler_.beginExternal();
  threads_.emplace_back([this, work = std::move(work)] {
    work();
    scheduler_.endExternal();
  });
}

}  // namespace vespane::desktop
