/*
 * Keeps the running processes of the simulated desktop, from launch through activation and hiding
 * to their end. all_ holds each process by handle and pids_ maps its pid to that handle, so launch
 * and endProcess must update both together. Quitting goes through terminate, which may refuse,
 * leave the application running or schedule endProcess. Activation and hiding work on state shared
 * with the world's windows and Spaces: the stacking order, the current Space and the focused
 * window. Most changes return a refusal when the handle names no running process.
 */
#include "desktop/Processes.hpp"

#include <algorithm>
#include <limits>

#include "desktop/ProgramProcess.hpp"
#include "desktop/World.hpp"

namespace vespane::desktop {

namespace {

// The kernel hands out pids up to its limit, then starts again above the system's own processes.
constexpr std::int64_t kFirstReusedPid = 100;
// Held in 64 bits so that one past the largest pid can be represented without overflow.
constexpr std::int64_t kLargestPid = std::numeric_limits<std::int32_t>::max();

}  // namespace

SimProcess* Processes::mutableProcess(AppHandle app) {
  auto it = all_.find(app);
  return it == all_.end() ? nullptr : &it->second;
}

const SimProcess* Processes::process(AppHandle app) const {
  auto it = all_.find(app);
  return it == all_.end() ? nullptr : &it->second;
}

const SimProcess* Processes::processWithPid(std::int32_t pid) const {
  auto it = pids_.find(pid);
  // endProcess erases the pid, so an ended process is not found here, and its pid may later name
  // another one.
  return it == pids_.end() ? nullptr : process(it->second);
}

std::optional<AppHandle> Processes::appWithPid(std::int32_t pid) const {
  const SimProcess* p = processWithPid(pid);
  if (!p) return std::nullopt;
  return p->handle;
}

std::int32_t Processes::pid(AppHandle app) const {
  const SimProcess* p = process(app);
  return p ? p->pid() : 0;
}

std::optional<std::string> Processes::appName(AppHandle app) const {
  const SimProcess* p = process(app);
  return p ? p->params.name : std::nullopt;
}

std::optional<WindowHandle> Processes::focusedWindow(AppHandle app) const {
  const SimProcess* p = process(app);
  // A focused value of 0 means that no window has the focus.
  if (!p || !p->focused) return std::nullopt;
  return p->focused;
}

Refusal Processes::noProcess(AppHandle app) const {
  // Handles are given out in rising order from nextApp_, so one at or above it was never issued,
  // and a lower one belonged to a process that has ended. Callers come here after their own lookup
  // failed; this does not look again.
  if (app == 0 || app >= nextApp_) return Refusal{"no such application"};
  return Refusal{"the application has ended"};
}

std::int32_t Processes::freePid(std::int64_t from) const {
  // A start of 0 or less becomes 1, and one past the range becomes 2147483648, which the loop
  // turns into 100. If 100 and 101 are taken, the result is 102. The loop ends only when it finds
  // a free pid.
  std::int64_t pid = std::clamp<std::int64_t>(from, 1, kLargestPid + 1);
  for (;;) {
    if (pid > kLargestPid) pid = kFirstReusedPid;
    if (!pids_.count(static_cast<std::int32_t>(pid))) return static_cast<std::int32_t>(pid);
    ++pid;
  }
}

Result<AppHandle> Processes::launch(AppParams params) {
  const std::int32_t pid = params.pid.value_or(0);
  if (pids_.count(pid))
    return Refusal{"pid " + std::to_string(pid) + " is in use by a running application"};
  params.pid = pid;
  // The name "Notes" gives /Applications/Notes.app, and no name gives /Applications/Untitled.app,
  // though the journal then records an empty name.
  if (!params.path) params.path = "/Applications/" + params.name.value_or("Untitled") + ".app";
  SimProcess p;
  p.handle = nextApp_++;
  p.owner = world_.scheduler_.newOwner();
  // Copied before params is moved into the process, because the journal entry below still needs
  // it.
  const std::string name = params.name.value_or("");
  p.params = std::move(params);
  const AppHandle handle = p.handle;
  all_.emplace(handle, std::move(p));
  pids_.emplace(pid, handle);
  world_.journal_.record(
      Happening{.kind = Happening::Kind::appLaunched, .app = handle, .pid = pid, .text = name});
  return handle;
}

Status Processes::change(AppHandle app, const AppChange& change) {
  SimProcess* p = mutableProcess(app);
  if (!p) return noProcess(app);
  AppParams& s = p->params;
  // Only the fields that are set in the change are written; the others keep their present values.
  if (change.quit) s.quit = *change.quit;
  if (change.quitDelay) s.quitDelay = *change.quitDelay;
  if (change.onClose) s.onClose = *change.onClose;
  if (change.closeDelay) s.closeDelay = *change.closeDelay;
  if (change.axLatency) s.axLatency = *change.axLatency;
  if (change.axDead) s.axDead = *change.axDead;
  if (change.reopen) s.reopen = *change.reopen;
  if (change.closeItem) s.closeItem = *change.closeItem;
  return Done{};
}

Status Processes::setCloseHandler(AppHandle app, std::function<void(WindowHandle)> handler) {
  SimProcess* p = mutableProcess(app);
  if (!p) return noProcess(app);
  p->params.onCloseRequest = std::move(handler);
  return Done{};
}

Status Processes::setCloseItemQuery(AppHandle app, std::function<bool()> query) {
  SimProcess* p = mutableProcess(app);
  if (!p) return noProcess(app);
  p->params.hasCloseItem = std::move(query);
  return Done{};
}

// True means that the request was sent, not that the application has ended or will end: it is also
// returned when the application stays.
bool Processes::terminate(AppHandle app) {
  const SimProcess* p = process(app);
  if (!p) return false;
  switch (p->params.quit) {
    case QuitAnswer::refuse:
      world_.journal_.record(
          Happening{.kind = Happening::Kind::terminateRefused, .app = app, .pid = p->pid()});
      return false;
    case QuitAnswer::stay:
      // The request is delivered; the application asks about its unsaved documents and the
      // person cancels, so it stays, though terminate reported the request as sent.
      world_.journal_.record(
          Happening{.kind = Happening::Kind::quitCancelled, .app = app, .pid = p->pid()});
      return true;
    case QuitAnswer::accept:
      break;
  }
  // The review of an unsaved document is on screen already: the application stays for it.
  for (WindowHandle h : p->windows) {
    const SimWindow& w = world_.windows_.all_.at(h);
    // The first window with a sheet up keeps the application open, and the journal names that
    // window. This is checked when the request arrives, before the quit delay starts.
    if (!w.sheet) continue;
    world_.journal_.record(Happening{.kind = Happening::Kind::quitCancelled,
                                     .app = app,
                                     .window = h,
                                     .pid = p->pid(),
                                     .windowNumber = w.number});
    return true;
  }
  // The application ends a moment later, as a real one winds down; its own work is dropped
  // with it, so a quit it already began cannot run twice.
  world_.scheduler_.post(p->owner, world_.scheduler_.now() + p->params.quitDelay,
                         [this, app] { endProcess(app, true); });
  return true;
}

Status Processes::endProcess(AppHandle app, bool byQuitRequest) {
  SimProcess* p = mutableProcess(app);
  if (!p) return noProcess(app);
  world_.scheduler_.dropOwner(p->owner);
  p->focused = 0;
  // The loop runs over a copy, so it stays valid if taking a window away changes the process's own
  // list.
  const std::vector<WindowHandle> open = p->windows;
  for (WindowHandle w : open) world_.windows_.takeAway(w);
  // Done after the windows are taken away, so that the next application in front is chosen from
  // those that remain.
  if (frontmost_ == app) passFront();
  if (p->isProgram) {
    // Its taps die with it: no callback may reach the program's objects any more.
    world_.endTapsOf(app);
    for (auto& program : world_.programs_) {
      if (program->app() == app) program->ended();
    }
  }
  // Read before the erase below, which destroys the process that p points to.
  const std::int32_t pid = p->pid();
  pids_.erase(pid);
  all_.erase(app);
  world_.journal_.record(Happening{.kind = Happening::Kind::appTerminated,
                                   .app = app,
                                   .pid = pid,
                                   .byQuitRequest = byQuitRequest});
  return Done{};
}

Status Processes::setHidden(AppHandle app, bool hidden) {
  SimProcess* p = mutableProcess(app);
  if (!p) return noProcess(app);
  // Showing an application again is the same as activating it, so it also comes to the front and
  // may switch the Space.
  if (!hidden) return activate(app, true);
  p->hidden = true;
  // Hiding an application that is not in front leaves the front one as it is.
  if (frontmost_ == app) passFront();
  return Done{};
}

void Processes::passFront() {
  // Cleared first, so when no window qualifies there is no frontmost application.
  frontmost_.reset();
  const Windows& windows = world_.windows_;
  for (const SimWindow* w : windows.windowsFrontToBack()) {
    // Palettes float above whichever application is in front; they do not make one.
    if (!Windows::countsForActivation(*w) || !windows.isOnScreen(*w)) continue;
    frontmost_ = w->app;
    return;
  }
}

// Brings an application to the front, even one without windows. Its windows move ahead of the
// others in order: with a1, b1, a2, b2 stacked front to back, activating the owner of b1 and b2
// gives b1, b2, a1, a2. The Space changes only if switchSpace is set and none of its windows is on
// screen.
Status Processes::activate(AppHandle app, bool switchSpace) {
  SimProcess* p = mutableProcess(app);
  if (!p) return noProcess(app);
  Windows& windows = world_.windows_;
  frontmost_ = app;
  p->hidden = false;
  // Its windows come forward together, keeping their order among themselves.
  std::stable_partition(windows.zOrder_.begin(), windows.zOrder_.end(),
                        [&](WindowHandle h) { return windows.all_.at(h).app == app; });
  if (switchSpace) {
    // As a Mac's "switch to a Space with open windows for the application".
    const SimWindow* elsewhere = nullptr;
    // The search cannot stop at the first window on another Space, because a later one may be on
    // screen and make the switch needless. Take a front window on Space 2 and a second on the
    // current Space 1: the first becomes the candidate, the second clears it, and Space 1 stays.
    for (WindowHandle h : windows.zOrder_) {
      const SimWindow& w = windows.all_.at(h);
      if (w.app != app || !windows.isShown(w)) continue;
      if (windows.isOnScreen(w)) {
        elsewhere = nullptr;
        break;
      }
      if (!elsewhere && !w.minimized && !windows.isOnCurrentSpace(w)) elsewhere = &w;
    }
    if (elsewhere) world_.spaces_.makeCurrent(elsewhere->space);
  }
  const SimWindow* focused = windows.window(p->focused);
  // Checked after any Space switch, so it is judged by what is on screen now. A focused window
  // that can still be seen keeps the focus.
  if (!focused || !windows.isOnScreen(*focused)) windows.refocus(*p);
  return Done{};
}

void Processes::setAXFault(AppHandle app, const std::string& attribute,
                           std::optional<AXFault> fault) {
  SimProcess* p = mutableProcess(app);
  if (!p) return;
  // No fault, or one with a count of 0 or less, removes what was set for the attribute. A fault
  // without a count stays until it is removed or replaced.
  if (!fault || (fault->remaining && *fault->remaining <= 0)) {
    p->faults.erase(attribute);
    return;
  }
  // Replaces an earlier fault for the same attribute along with its remaining count; the two
  // counts are not added.
  p->faults.insert_or_assign(attribute, *fault);
}

std::optional<AXFault> Processes::takeAXFault(AppHandle app, const std::string& attribute) {
  SimProcess* p = mutableProcess(app);
  if (!p) return std::nullopt;
  auto it = p->faults.find(attribute);
  if (it == p->faults.end()) return std::nullopt;
  // Copied before the count drops, since the erase would invalidate the entry. A fault set with 2
  // remaining is returned twice, showing 2 and then 1, and the third call finds none.
  const AXFault fault = it->second;
  if (it->second.remaining && --*it->second.remaining <= 0) p->faults.erase(it);
  return fault;
}

}  // namespace vespane::desktop
