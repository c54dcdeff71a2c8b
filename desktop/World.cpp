#include "desktop/World.hpp"

#include <algorithm>
#include <stdexcept>

#include "desktop/ProgramProcess.hpp"

namespace vespane::desktop {

namespace {

const Rect kDefaultFrame{{100, 100}, {800, 600}};

}  // namespace

World::World(host::Scheduler::Mode mode)
    : scheduler(mode), clock(scheduler.makeClock()), memoryLog(clock.get()) {}

World::~World() {
  for (auto& t : threads_) t.join();
  // Queued work may hold the program's objects, whose destructors still call its services:
  // release it while the services exist.
  for (auto& [handle, p] : processes) scheduler.dropOwner(p.owner);
}

AppHandle World::launch(const AppSpec& params) {
  const std::int32_t pid = params.pid.value_or(0);
  if (liveProcessWithPid(pid)) throw std::logic_error("pid in use: " + std::to_string(pid));
  Process p;
  p.handle = nextApp_++;
  p.pid = pid;
  p.bundleID = params.bundleID;
  p.name = params.name;
  p.path = params.path.value_or("/Applications/" + params.name.value_or("Untitled") + ".app");
  p.acceptsQuit = params.acceptsQuit;
  p.quitDelay = params.quitDelay;
  p.onClose = params.onClose;
  p.closeDelay = params.closeDelay;
  p.axLatency = params.axLatency;
  p.axDead = params.axDead;
  p.onCloseRequest = params.onCloseRequest;
  p.owner = scheduler.newOwner();
  const AppHandle handle = p.handle;
  processes.emplace(handle, std::move(p));
  record(Happening{.kind = Happening::Kind::appLaunched,
                   .app = handle,
                   .pid = pid,
                   .text = params.name.value_or("")});
  return handle;
}

WindowHandle World::openWindow(AppHandle app, const WindowSpec& params) {
  Process* p = process(app);
  if (!p || !p->running) throw std::logic_error("no running application to open a window");
  Window w;
  w.handle = nextWindow_++;
  w.app = app;
  w.params = params;
  w.number = params.number ? *params.number : nextNumber_++;
  w.minimized = params.minimized;
  w.frame = params.frame.value_or(kDefaultFrame);
  w.space = params.space.value_or(currentSpace);
  if (params.fullscreen) {
    const std::size_t index = static_cast<std::size_t>(std::max(0, params.screen.value_or(0)));
    if (index < screens.size()) w.frame = screens[index];
    w.space = unusedSpace();
    w.ownsSpace = true;
    currentSpace = w.space;
  }
  w.tree = ElementTree(w.frame, params);
  const WindowHandle handle = w.handle;
  windows.emplace(handle, std::move(w));
  zOrder.insert(zOrder.begin(), handle);
  if (!params.minimized) p->focused = handle;
  record(Happening{
      .kind = Happening::Kind::windowOpened, .app = app, .window = handle, .pid = p->pid});
  return handle;
}

Process* World::process(AppHandle app) {
  auto it = processes.find(app);
  return it == processes.end() ? nullptr : &it->second;
}

const Process* World::process(AppHandle app) const {
  auto it = processes.find(app);
  return it == processes.end() ? nullptr : &it->second;
}

Process* World::liveProcessWithPid(std::int32_t pid) {
  for (auto& [handle, p] : processes) {
    if (p.running && p.pid == pid) return &p;
  }
  return nullptr;
}

const Process* World::liveProcessWithPid(std::int32_t pid) const {
  for (const auto& [handle, p] : processes) {
    if (p.running && p.pid == pid) return &p;
  }
  return nullptr;
}

Window* World::window(WindowHandle w) {
  auto it = windows.find(w);
  return it == windows.end() ? nullptr : &it->second;
}

const Window* World::window(WindowHandle w) const {
  auto it = windows.find(w);
  return it == windows.end() ? nullptr : &it->second;
}

bool World::isShown(const Window& w) const {
  return w.open && w.visible;
}

bool World::isOnScreen(const Window& w) const {
  const Process* p = process(w.app);
  return isShown(w) && !w.minimized && w.space == currentSpace && p && !p->hidden;
}

std::vector<const Window*> World::windowsFrontToBack() const {
  std::vector<const Window*> result;
  for (WindowHandle h : zOrder) {
    const Window* w = window(h);
    if (w && w->visible) result.push_back(w);
  }
  std::stable_sort(result.begin(), result.end(), [](const Window* a, const Window* b) {
    return a->params.layer > b->params.layer;
  });
  return result;
}

const Window* World::windowAt(Point p) const {
  for (const Window* w : windowsFrontToBack()) {
    if (isOnScreen(*w) && w->frame.contains(p)) return w;
  }
  return nullptr;
}

void World::bringToFront(WindowHandle w) {
  auto it = std::find(zOrder.begin(), zOrder.end(), w);
  if (it == zOrder.end()) return;
  zOrder.erase(it);
  zOrder.insert(zOrder.begin(), w);
}

void World::setCurrentSpace(int space) {
  currentSpace = space;
}

void World::focus(WindowHandle handle) {
  Window* w = window(handle);
  if (!w || !isShown(*w)) return;
  Process* p = process(w->app);
  if (!p || !p->running) return;
  p->hidden = false;
  w->minimized = false;
  frontmost = p->handle;
  bringToFront(handle);
  p->focused = handle;
  if (w->space != currentSpace) currentSpace = w->space;
}

void World::activate(AppHandle app) {
  Process* p = process(app);
  if (!p || !p->running) return;
  frontmost = app;
  // Its windows come forward together, keeping their order among themselves.
  std::stable_partition(zOrder.begin(), zOrder.end(),
                        [&](WindowHandle h) { return window(h)->app == app; });
}

void World::setMinimized(WindowHandle handle, bool minimized) {
  Window* w = window(handle);
  if (!w || !w->open || w->minimized == minimized) return;
  w->minimized = minimized;
  Process* p = process(w->app);
  if (!p) return;
  if (minimized) {
    if (p->focused == handle) refocus(*p);
  } else {
    bringToFront(handle);
    p->focused = handle;
  }
}

void World::setHidden(AppHandle app, bool hidden) {
  if (Process* p = process(app)) p->hidden = hidden;
}

void World::setVisible(WindowHandle handle, bool visible) {
  Window* w = window(handle);
  if (!w || !w->open || w->visible == visible) return;
  w->visible = visible;
  Process* p = process(w->app);
  if (!p) return;
  if (visible) {
    bringToFront(handle);
    p->focused = handle;
  } else if (p->focused == handle) {
    refocus(*p);
  }
}

int World::unusedSpace() const {
  for (int n = 2;; ++n) {
    if (n == currentSpace) continue;
    const bool used = std::any_of(windows.begin(), windows.end(), [n](const auto& entry) {
      return entry.second.open && entry.second.space == n;
    });
    if (!used) return n;
  }
}

void World::afterDelay(const Process& p, Micros delay, std::function<void()> work) {
  if (delay <= 0) {
    work();
    return;
  }
  scheduler.post(p.owner, scheduler.now() + delay, std::move(work));
}

void World::requestClose(WindowHandle handle, Happening::CloseSource by) {
  Window* w = window(handle);
  if (!w || !isShown(*w)) return;
  Process* p = process(w->app);
  if (!p || !p->running) return;
  record(Happening{.kind = Happening::Kind::closeRequested,
                   .app = p->handle,
                   .window = handle,
                   .pid = p->pid,
                   .by = by});
  if (p->onCloseRequest) {
    auto hook = p->onCloseRequest;  // the hook may replace itself
    hook(handle);
    return;
  }
  switch (p->onClose) {
    case OnClose::close:
    case OnClose::quitWhenLast:
      afterDelay(*p, p->closeDelay, [this, handle] { closeNow(handle); });
      break;
    case OnClose::reopen:
      afterDelay(*p, p->closeDelay, [this, handle] {
        const Window* old = window(handle);
        if (!old || !old->open) return;
        const AppHandle app = old->app;
        closeNow(handle);
        const Process* owner = process(app);
        if (owner && owner->running) openWindow(app, WindowSpec{});
      });
      break;
    case OnClose::dialog: {
      for (const auto& [h, other] : windows) {
        if (other.open && other.dialogFor == handle) return;  // its dialog is already up
      }
      WindowSpec dialog;
      dialog.kind = WindowKind::dialog;
      dialog.frame = Rect{{w->frame.origin.x + std::max(0.0, (w->frame.size.width - 400) / 2),
                           w->frame.origin.y + 28},
                          {400, 200}};
      dialog.space = w->space;
      const WindowHandle d = openWindow(p->handle, dialog);
      window(d)->dialogFor = handle;
      break;
    }
    case OnClose::keep:
      break;
  }
}

void World::refocus(Process& p) {
  p.focused = 0;
  for (WindowHandle h : zOrder) {
    const Window* w = window(h);
    if (w && w->app == p.handle && isShown(*w) && !w->minimized) {
      p.focused = h;
      return;
    }
  }
}

void World::closeNow(WindowHandle handle) {
  Window* w = window(handle);
  if (!w || !w->open) return;
  w->open = false;
  std::erase(zOrder, handle);
  if (w->ownsSpace) currentSpace = 1;
  Process* p = process(w->app);
  record(Happening{.kind = Happening::Kind::windowClosed,
                   .app = w->app,
                   .window = handle,
                   .pid = p ? p->pid : 0});
  if (!p) return;
  if (p->focused == handle) refocus(*p);
  if (p->onClose == OnClose::quitWhenLast && p->running) {
    const bool anyLeft = std::any_of(windows.begin(), windows.end(), [&](const auto& entry) {
      return entry.second.app == p->handle && isShown(entry.second);
    });
    if (!anyLeft) endProcess(p->handle, false);
  }
}

void World::endProcess(AppHandle app, bool byQuitRequest) {
  Process* p = process(app);
  if (!p || !p->running) return;
  p->running = false;
  p->focused = 0;
  scheduler.dropOwner(p->owner);
  for (auto& [handle, w] : windows) {
    if (w.app != app || !w.open) continue;
    w.open = false;
    std::erase(zOrder, handle);
    if (w.ownsSpace) currentSpace = 1;
  }
  if (frontmost == app) frontmost.reset();
  if (p->isProgram) {
    // Its taps die with it: no callback may reach the program's objects any more.
    for (auto& weak : taps) {
      if (auto tap = weak.lock(); tap && tap->process == app) tap->dead = true;
    }
    for (auto& program : programs) {
      if (program->app() == app) program->ended();
    }
  }
  record(Happening{.kind = Happening::Kind::appTerminated,
                   .app = app,
                   .pid = p->pid,
                   .byQuitRequest = byQuitRequest});
}

bool World::terminate(AppHandle app) {
  Process* p = process(app);
  if (!p || !p->running) return false;
  if (!p->acceptsQuit) {
    record(Happening{.kind = Happening::Kind::terminateRefused, .app = app, .pid = p->pid});
    return false;
  }
  // The application ends a moment later, as a real one winds down; its own work is dropped
  // with it, so a quit it already began cannot run twice.
  scheduler.post(p->owner, scheduler.now() + p->quitDelay, [this, app] { endProcess(app, true); });
  return true;
}

void World::record(Happening h) {
  h.time = scheduler.now();
  happenings.push_back(std::move(h));
}

void World::runOnThread(std::function<void()> work) {
  scheduler.beginExternal();
  threads_.emplace_back([this, work = std::move(work)] {
    work();
    scheduler.endExternal();
  });
}

}  // namespace vespane::desktop
