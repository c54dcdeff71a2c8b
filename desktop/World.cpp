#include "desktop/World.hpp"

#include <algorithm>
#include <limits>

#include "desktop/ProgramProcess.hpp"

namespace vespane::desktop {

namespace {

// The mapped value at the key, or null.
template <typename Map>
auto* found(Map& map, const typename Map::key_type& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

const Rect kDefaultFrame{{100, 100}, {800, 600}};
constexpr double kCascadeStep = 22;
// NSWindow.Level.floating, where palettes live.
constexpr int kFloatingLayer = 3;
// A save sheet, as document applications show one.
constexpr Size kSheetSize{440, 180};

// The kernel hands out pids up to its limit, then starts again above the system's own processes.
constexpr std::int64_t kFirstReusedPid = 100;
constexpr std::int64_t kLargestPid = std::numeric_limits<std::int32_t>::max();

}  // namespace

World::World(host::Scheduler::Mode mode)
    : scheduler_(mode),
      clock_(scheduler_.makeClock()),
      memoryLog_(clock_.get()),
      journal_(scheduler_),
      spaces_(*this) {}

World::~World() {
  for (auto& t : threads_) t.join();
  // Queued work may hold the program's objects, whose destructors still call its services:
  // release it while the services exist.
  for (auto& [handle, p] : processes_) scheduler_.dropOwner(p.owner);
}

// Processes.

SimProcess* World::mutableProcess(AppHandle app) {
  return found(processes_, app);
}

const SimProcess* World::process(AppHandle app) const {
  return found(processes_, app);
}

const SimProcess* World::processWithPid(std::int32_t pid) const {
  auto it = pids_.find(pid);
  return it == pids_.end() ? nullptr : process(it->second);
}

Refusal World::noProcess(AppHandle app) const {
  if (app == 0 || app >= nextApp_) return Refusal{"no such application"};
  return Refusal{"the application has ended"};
}

std::int32_t World::freePid(std::int64_t from) const {
  std::int64_t pid = std::clamp<std::int64_t>(from, 1, kLargestPid + 1);
  for (;;) {
    if (pid > kLargestPid) pid = kFirstReusedPid;
    if (!pids_.count(static_cast<std::int32_t>(pid))) return static_cast<std::int32_t>(pid);
    ++pid;
  }
}

Result<AppHandle> World::launch(AppParams params) {
  const std::int32_t pid = params.pid.value_or(0);
  if (pids_.count(pid))
    return Refusal{"pid " + std::to_string(pid) + " is in use by a running application"};
  params.pid = pid;
  if (!params.path) params.path = "/Applications/" + params.name.value_or("Untitled") + ".app";
  SimProcess p;
  p.handle = nextApp_++;
  p.owner = scheduler_.newOwner();
  const std::string name = params.name.value_or("");
  p.params = std::move(params);
  const AppHandle handle = p.handle;
  processes_.emplace(handle, std::move(p));
  pids_.emplace(pid, handle);
  journal_.record(
      Happening{.kind = Happening::Kind::appLaunched, .app = handle, .pid = pid, .text = name});
  return handle;
}

Status World::change(AppHandle app, const AppChange& change) {
  SimProcess* p = mutableProcess(app);
  if (!p) return noProcess(app);
  AppParams& s = p->params;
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

Status World::setCloseHandler(AppHandle app, std::function<void(WindowHandle)> handler) {
  SimProcess* p = mutableProcess(app);
  if (!p) return noProcess(app);
  p->params.onCloseRequest = std::move(handler);
  return Done{};
}

Status World::setCloseItemQuery(AppHandle app, std::function<bool()> query) {
  SimProcess* p = mutableProcess(app);
  if (!p) return noProcess(app);
  p->params.hasCloseItem = std::move(query);
  return Done{};
}

bool World::terminate(AppHandle app) {
  const SimProcess* p = process(app);
  if (!p) return false;
  switch (p->params.quit) {
    case QuitAnswer::refuse:
      journal_.record(
          Happening{.kind = Happening::Kind::terminateRefused, .app = app, .pid = p->pid()});
      return false;
    case QuitAnswer::stay:
      // The request is delivered; the application asks about its unsaved documents and the
      // person cancels, so it stays, though terminate reported the request as sent.
      journal_.record(
          Happening{.kind = Happening::Kind::quitCancelled, .app = app, .pid = p->pid()});
      return true;
    case QuitAnswer::accept:
      break;
  }
  // The review of an unsaved document is on screen already: the application stays for it.
  for (WindowHandle h : p->windows) {
    const SimWindow& w = windows_.at(h);
    if (!w.sheet) continue;
    journal_.record(Happening{.kind = Happening::Kind::quitCancelled,
                              .app = app,
                              .window = h,
                              .pid = p->pid(),
                              .windowNumber = w.number});
    return true;
  }
  // The application ends a moment later, as a real one winds down; its own work is dropped
  // with it, so a quit it already began cannot run twice.
  scheduler_.post(p->owner, scheduler_.now() + p->params.quitDelay,
                  [this, app] { endProcess(app, true); });
  return true;
}

Status World::endProcess(AppHandle app, bool byQuitRequest) {
  SimProcess* p = mutableProcess(app);
  if (!p) return noProcess(app);
  scheduler_.dropOwner(p->owner);
  p->focused = 0;
  const std::vector<WindowHandle> open = p->windows;
  for (WindowHandle w : open) takeAway(w);
  if (frontmost_ == app) passFront();
  if (p->isProgram) {
    // Its taps die with it: no callback may reach the program's objects any more.
    endTapsOf(app);
    for (auto& program : programs_) {
      if (program->app() == app) program->ended();
    }
  }
  const std::int32_t pid = p->pid();
  pids_.erase(pid);
  processes_.erase(app);
  journal_.record(Happening{.kind = Happening::Kind::appTerminated,
                            .app = app,
                            .pid = pid,
                            .byQuitRequest = byQuitRequest});
  return Done{};
}

Status World::setHidden(AppHandle app, bool hidden) {
  SimProcess* p = mutableProcess(app);
  if (!p) return noProcess(app);
  if (!hidden) return activate(app, true);
  p->hidden = true;
  if (frontmost_ == app) passFront();
  return Done{};
}

void World::passFront() {
  frontmost_.reset();
  for (const SimWindow* w : windowsFrontToBack()) {
    // Palettes float above whichever application is in front; they do not make one.
    if (!countsForActivation(*w) || !isOnScreen(*w)) continue;
    frontmost_ = w->app;
    return;
  }
}

Status World::activate(AppHandle app, bool switchSpace) {
  SimProcess* p = mutableProcess(app);
  if (!p) return noProcess(app);
  frontmost_ = app;
  p->hidden = false;
  // Its windows come forward together, keeping their order among themselves.
  std::stable_partition(zOrder_.begin(), zOrder_.end(),
                        [&](WindowHandle h) { return windows_.at(h).app == app; });
  if (switchSpace) {
    // As a Mac's "switch to a Space with open windows for the application".
    const SimWindow* elsewhere = nullptr;
    for (WindowHandle h : zOrder_) {
      const SimWindow& w = windows_.at(h);
      if (w.app != app || !isShown(w)) continue;
      if (isOnScreen(w)) {
        elsewhere = nullptr;
        break;
      }
      if (!elsewhere && !w.minimized && !isOnCurrentSpace(w)) elsewhere = &w;
    }
    if (elsewhere) spaces_.makeCurrent(elsewhere->space);
  }
  const SimWindow* focused = window(p->focused);
  if (!focused || !isOnScreen(*focused)) refocus(*p);
  return Done{};
}

// Windows.

SimWindow* World::mutableWindow(WindowHandle w) {
  return found(windows_, w);
}

const SimWindow* World::window(WindowHandle w) const {
  return found(windows_, w);
}

Refusal World::noWindow(WindowHandle w) const {
  if (w == 0 || w >= nextWindow_) return Refusal{"no such window"};
  return Refusal{"the window has closed"};
}

Result<WindowHandle> World::openWindow(AppHandle app, const WindowParams& params, Opening how) {
  SimProcess* p = mutableProcess(app);
  if (!p) return noProcess(app);
  std::size_t display = 0;
  if (params.screen) {
    const int index = *params.screen;
    // While no screen is attached only the first screen's Spaces take windows.
    const auto& displays = spaces_.displays_;
    if (index < 0 || static_cast<std::size_t>(index) >= displays.size() ||
        (index > 0 && !displays[static_cast<std::size_t>(index)].frame))
      return Refusal{"there is no screen " + std::to_string(index)};
    display = static_cast<std::size_t>(index);
  }
  if (params.space && !params.fullscreen) {
    const int space = *params.space;
    if (spaces_.exists(space)) {
      if (params.screen && spaces_.displayOf(space) != display)
        return Refusal{"Space " + std::to_string(space) + " is not on screen " +
                       std::to_string(display)};
      display = spaces_.displayOf(space);
    } else if (spaces_.everUsed(space)) {
      return spaces_.noSpace(space);
    }
  }

  SimWindow w;
  w.handle = nextWindow_++;
  w.app = app;
  w.params = params;
  w.number = params.number ? *params.number : nextNumber_++;
  w.minimized = params.minimized;
  if (w.minimized) w.minimizedOrder = ++minimizings_;
  w.layer = params.layer.value_or(params.kind == WindowKind::floating ? kFloatingLayer : 0);
  w.tabs = std::max(1, params.tabs);
  if (params.frame) {
    w.frame = *params.frame;
  } else if (how == Opening::asLaunched && !params.fullscreen) {
    w.frame = cascadeFrame(display);
  } else {
    w.frame = kDefaultFrame;
  }
  if (params.fullscreen) {
    Spaces::Display& d = spaces_.displays_[display];
    if (d.frame) w.frame = fullScreenFrame(w, *d.frame);
    const int space = spaces_.makeSpace(display, w.handle, d.current);
    d.current = space;
    w.space = space;
  } else if (params.space) {
    if (!spaces_.exists(*params.space)) spaces_.makeDesktopSpace(*params.space, display);
    w.space = *params.space;
  } else {
    w.space = spaces_.current(display);
  }
  w.tree = ElementTree(w.frame, params);
  const WindowHandle handle = w.handle;
  const std::uint32_t number = w.number;
  const int layer = w.layer;
  windows_.emplace(handle, std::move(w));
  if (params.fullscreen && params.toolbar) {
    // The strip enters the window server after its window, with the next number.
    SimWindow& opened = windows_.at(handle);
    const Rect screen = spaces_.displays_[display].frame.value_or(opened.frame);
    opened.toolbarStrip = SimWindow::Attached{
        nextNumber_++, Rect{screen.origin, {screen.size.width, *params.toolbar}}};
  }
  // "In front" is among the windows of its layer; z-order across layers is settled by the layer.
  auto at = zOrder_.begin();
  const bool behindFront = how == Opening::asLaunched && params.background && frontmost_ &&
                           *frontmost_ != app && process(*frontmost_);
  if (behindFront) {
    for (auto it = zOrder_.begin(); it != zOrder_.end(); ++it) {
      const SimWindow& other = windows_.at(*it);
      if (other.app == *frontmost_ && other.layer == layer) at = it + 1;
    }
  }
  zOrder_.insert(at, handle);
  p->windows.push_back(handle);
  if (!params.minimized) p->focused = handle;
  if (how == Opening::asLaunched && !params.background && !params.minimized) {
    frontmost_ = app;
    p->hidden = false;
  }
  journal_.record(Happening{.kind = Happening::Kind::windowOpened,
                            .app = app,
                            .window = handle,
                            .pid = p->pid(),
                            .windowNumber = number});
  return handle;
}

Rect World::cascadeFrame(std::size_t display) {
  Spaces::Display& d = spaces_.displays_[display];
  const Rect screen = d.frame.value_or(Rect{{0, 0}, {0, 0}});
  const auto place = [&](int step) {
    return Rect{{screen.origin.x + kDefaultFrame.origin.x + kCascadeStep * step,
                 screen.origin.y + kDefaultFrame.origin.y + kCascadeStep * step},
                kDefaultFrame.size};
  };
  Rect frame = place(d.cascade);
  // Without a screen there is no edge to pass.
  if (d.frame && d.cascade > 0 &&
      (frame.origin.x + frame.size.width > screen.origin.x + screen.size.width ||
       frame.origin.y + frame.size.height > screen.origin.y + screen.size.height)) {
    d.cascade = 0;
    frame = place(0);
  }
  ++d.cascade;
  return frame;
}

Rect World::fullScreenFrame(const SimWindow& w, const Rect& screen) const {
  if (!w.params.toolbar) return screen;
  const double strip = std::min(*w.params.toolbar, screen.size.height);
  return Rect{{screen.origin.x, screen.origin.y + strip},
              {screen.size.width, screen.size.height - strip}};
}

bool World::isOnCurrentSpace(const SimWindow& w) const {
  return spaces_.isCurrent(w.space);
}

bool World::isOnScreen(const SimWindow& w) const {
  if (!isShown(w) || w.minimized || !isOnCurrentSpace(w)) return false;
  const SimProcess* p = process(w.app);
  if (!p || p->hidden) return false;
  // Panels hide while their application is not active.
  return w.params.kind != WindowKind::floating || !w.params.hides || frontmost_ == w.app;
}

std::vector<const SimWindow*> World::windowsFrontToBack() const {
  std::vector<const SimWindow*> result;
  result.reserve(zOrder_.size());
  for (WindowHandle h : zOrder_) {
    const SimWindow& w = windows_.at(h);
    if (isShown(w)) result.push_back(&w);
  }
  std::stable_sort(result.begin(), result.end(),
                   [](const SimWindow* a, const SimWindow* b) { return a->layer > b->layer; });
  return result;
}

std::vector<WindowHandle> World::windowsOf(AppHandle app) const {
  std::vector<WindowHandle> result;
  const SimProcess* p = process(app);
  if (!p) return result;
  for (WindowHandle h : zOrder_) {
    const SimWindow& w = windows_.at(h);
    if (w.app == app && isShown(w)) result.push_back(h);
  }
  return result;
}

const SimWindow* World::windowAt(Point p) const {
  if (!spaces_.onSomeScreen(p)) return nullptr;
  for (const SimWindow* w : windowsFrontToBack()) {
    if (isOnScreen(*w) && w->frame.contains(p)) return w;
  }
  return nullptr;
}

void World::bringToFront(WindowHandle w) {
  auto it = std::find(zOrder_.begin(), zOrder_.end(), w);
  if (it == zOrder_.end()) return;
  std::rotate(zOrder_.begin(), it, it + 1);
}

void World::orderFront(WindowHandle handle) {
  SimWindow* w = mutableWindow(handle);
  if (!w) return;
  bringToFront(handle);
  if (SimProcess* p = mutableProcess(w->app)) p->focused = handle;
}

Status World::focus(WindowHandle handle) {
  SimWindow* w = mutableWindow(handle);
  if (!w) return noWindow(handle);
  if (!isShown(*w)) return Refusal{"the window is not shown"};
  SimProcess* p = mutableProcess(w->app);
  if (!p) return noProcess(w->app);
  p->hidden = false;
  w->minimized = false;
  frontmost_ = p->handle;
  bringToFront(handle);
  p->focused = handle;
  spaces_.makeCurrent(w->space);
  return Done{};
}

Status World::setMinimized(WindowHandle handle, bool minimized) {
  SimWindow* w = mutableWindow(handle);
  if (!w) return noWindow(handle);
  if (minimized && w->minimized) return Refusal{"the window is minimized already"};
  if (minimized && w->params.fullscreen) return Refusal{"a full-screen window cannot be minimized"};
  if (minimized && !isButtonEnabled(*w, ElementNode::Part::minimize))
    return Refusal{"its minimize button is disabled"};
  if (!minimized && !w->minimized) return Refusal{"the window is not minimized"};
  w->minimized = minimized;
  SimProcess* p = mutableProcess(w->app);
  if (minimized) {
    w->minimizedOrder = ++minimizings_;
    if (p && p->focused == handle) refocus(*p);
    return Done{};
  }
  if (!p) return Done{};
  spaces_.makeCurrent(w->space);
  frontmost_ = p->handle;
  p->hidden = false;
  bringToFront(handle);
  p->focused = handle;
  return Done{};
}

void World::enterFullScreen(SimWindow& w) {
  const std::size_t display = spaces_.displayOf(w.space);
  Spaces::Display& d = spaces_.displays_[display];
  const int space = spaces_.makeSpace(display, w.handle, d.current);
  d.current = space;
  w.space = space;
  w.frameBeforeFullScreen = w.frame;
  w.params.fullscreen = true;
  if (d.frame) placeAt(w, fullScreenFrame(w, *d.frame));
}

void World::leaveFullScreen(SimWindow& w) {
  const std::size_t display = spaces_.displayOf(w.space);
  const Spaces::Display& d = spaces_.displays_[display];
  const Rect screen = d.frame.value_or(d.lastFrame);
  // A window opened full screen has had no frame of its own: it gets the first default place.
  const Rect frame = w.frameBeforeFullScreen.value_or(
      Rect{{screen.origin.x + kDefaultFrame.origin.x, screen.origin.y + kDefaultFrame.origin.y},
           kDefaultFrame.size});
  auto own = spaces_.all_.find(w.space);
  const int before = own != spaces_.all_.end() ? own->second.previous : 0;
  spaces_.leave(w);
  auto back = spaces_.all_.find(before);
  const bool backThere = back != spaces_.all_.end() && back->second.display == display &&
                         back->second.fullScreenWindow == 0;
  w.space = backThere ? before : spaces_.desktopShown(display);
  spaces_.makeCurrent(w.space);
  w.params.fullscreen = false;
  w.params.toolbar.reset();
  w.toolbarStrip.reset();
  w.frameBeforeFullScreen.reset();
  placeAt(w, frame);
}

void World::setVisible(WindowHandle handle, bool visible) {
  SimWindow* w = mutableWindow(handle);
  if (!w || w->visible == visible) return;
  w->visible = visible;
  SimProcess* p = mutableProcess(w->app);
  if (!p) return;
  if (visible) {
    bringToFront(handle);
    p->focused = handle;
  } else if (p->focused == handle) {
    refocus(*p);
  }
}

Status World::moveToSpace(WindowHandle handle, int space) {
  SimWindow* w = mutableWindow(handle);
  if (!w) return noWindow(handle);
  if (!spaces_.exists(space)) return spaces_.noSpace(space);
  if (w->space == space) return Done{};
  spaces_.leave(*w);
  w->space = space;
  // The focused window is never one the person cannot see: it moves on to one on screen.
  SimProcess* p = mutableProcess(w->app);
  if (p && p->focused == handle && !isOnScreen(*w)) refocus(*p);
  return Done{};
}

void World::setTitle(WindowHandle handle, const std::string& title) {
  if (SimWindow* w = mutableWindow(handle)) w->params.title = title;
}

Status World::setFieldFault(WindowHandle handle, const std::string& key, FieldFault fault) {
  SimWindow* w = mutableWindow(handle);
  if (!w) return noWindow(handle);
  w->fieldFaults.insert_or_assign(key, fault);
  return Done{};
}

void World::afterDelay(const SimProcess& p, Micros delay, std::function<void()> work) {
  if (delay <= 0) {
    work();
    return;
  }
  scheduler_.post(p.owner, scheduler_.now() + delay, std::move(work));
}

void World::requestClose(WindowHandle handle, Happening::CloseSource by) {
  SimWindow* w = mutableWindow(handle);
  if (!w || !isShown(*w)) return;
  const SimProcess* p = process(w->app);
  if (!p) return;
  // While a sheet is up the close button is disabled and Cmd-W finds nothing to close.
  if (w->sheet) return;
  journal_.record(Happening{.kind = Happening::Kind::closeRequested,
                            .app = p->handle,
                            .window = handle,
                            .pid = p->pid(),
                            .by = by,
                            .windowNumber = w->number});
  if (p->params.onCloseRequest) {
    auto hook = p->params.onCloseRequest;  // the hook may replace itself
    hook(handle);
    return;
  }
  // Cmd-W is the only request that closes a tab: the close button closes the window whole.
  if (by == Happening::CloseSource::commandW && w->tabs > 1) {
    --w->tabs;
    journal_.record(Happening{.kind = Happening::Kind::tabClosed,
                              .app = p->handle,
                              .window = handle,
                              .pid = p->pid(),
                              .windowNumber = w->number});
    return;
  }
  switch (p->params.onClose) {
    case OnClose::close:
    case OnClose::quitWhenLast:
      afterDelay(*p, p->params.closeDelay, [this, handle] { close(handle); });
      break;
    case OnClose::reopen:
      afterDelay(*p, p->params.closeDelay, [this, handle] {
        const SimWindow* old = window(handle);
        if (!old) return;
        const AppHandle app = old->app;
        WindowParams replacement;
        replacement.frame = old->frame;
        replacement.space = old->space;
        close(handle);
        // Its Space may have gone with it (a full-screen window's).
        if (replacement.space && !spaces_.exists(*replacement.space)) replacement.space.reset();
        if (process(app)) openWindow(app, replacement);
      });
      break;
    case OnClose::dialog: {
      for (WindowHandle h : p->windows) {
        if (windows_.at(h).dialogFor == handle) return;  // its dialog is already up
      }
      WindowParams dialog;
      dialog.kind = WindowKind::dialog;
      dialog.frame = Rect{{w->frame.origin.x + std::max(0.0, (w->frame.size.width - 400) / 2),
                           w->frame.origin.y + 28},
                          {400, 200}};
      dialog.space = w->space;
      if (auto d = openWindow(p->handle, dialog)) mutableWindow(*d)->dialogFor = handle;
      break;
    }
    case OnClose::sheet:
      // A sheet comes at once, whatever the close delay.
      showSheet(*w);
      break;
    case OnClose::keep:
      break;
  }
}

void World::showSheet(SimWindow& w) {
  const Rect& f = w.frame;
  const double width = std::min(kSheetSize.width, std::max(0.0, f.size.width - 40));
  const double height = std::min(kSheetSize.height, std::max(0.0, f.size.height - 48));
  const Rect frame{{f.origin.x + (f.size.width - width) / 2, f.origin.y + 28}, {width, height}};
  w.sheet = SimWindow::Attached{nextNumber_++, frame};
  w.tree.showSheet(frame);
  const SimProcess* p = process(w.app);
  journal_.record(Happening{.kind = Happening::Kind::sheetShown,
                            .app = w.app,
                            .window = w.handle,
                            .pid = p ? p->pid() : 0,
                            .windowNumber = w.number});
}

Status World::dismissSheet(WindowHandle handle) {
  SimWindow* w = mutableWindow(handle);
  if (!w) return noWindow(handle);
  if (!w->sheet) return Refusal{"no sheet is up on it"};
  w->sheet.reset();
  w->tree.hideSheet();
  const SimProcess* p = process(w->app);
  journal_.record(Happening{.kind = Happening::Kind::sheetDismissed,
                            .app = w->app,
                            .window = handle,
                            .pid = p ? p->pid() : 0,
                            .windowNumber = w->number});
  return Done{};
}

void World::layOnto(SimWindow& w, const Rect& from, const Rect& screen) {
  const auto own = spaces_.all_.find(w.space);
  if (own != spaces_.all_.end() && own->second.fullScreenWindow == w.handle) {
    const Rect frame = fullScreenFrame(w, screen);
    if (w.toolbarStrip)
      w.toolbarStrip->frame =
          Rect{screen.origin, {screen.size.width, frame.origin.y - screen.origin.y}};
    placeAt(w, frame);
  } else {
    Rect frame{{screen.origin.x + w.frame.origin.x - from.origin.x,
                screen.origin.y + w.frame.origin.y - from.origin.y},
               w.frame.size};
    // A window that would pass the screen's right or bottom edge ends at it.
    const double right = screen.origin.x + screen.size.width;
    const double bottom = screen.origin.y + screen.size.height;
    if (frame.origin.x + frame.size.width > right) frame.origin.x = right - frame.size.width;
    if (frame.origin.y + frame.size.height > bottom) frame.origin.y = bottom - frame.size.height;
    placeAt(w, frame);
  }
}

bool World::countsForActivation(const SimWindow& w) {
  return w.layer == 0 && w.params.kind != WindowKind::floating;
}

void World::placeAt(SimWindow& w, const Rect& frame) {
  w.frame = frame;
  if (w.sheet) {
    // The sheet hangs below the title bar, centred, wherever its window went.
    const Size size = w.sheet->frame.size;
    w.sheet->frame = Rect{
        {frame.origin.x + (frame.size.width - size.width) / 2, frame.origin.y + kTitleBarHeight},
        size};
  }
  w.tree.layOut(frame, w.params, w.sheet ? std::optional<Rect>(w.sheet->frame) : std::nullopt);
}

void World::refocus(SimProcess& p) {
  p.focused = 0;
  for (WindowHandle h : zOrder_) {
    const SimWindow& w = windows_.at(h);
    if (w.app == p.handle && isOnScreen(w)) {
      p.focused = h;
      return;
    }
  }
}

void World::takeAway(WindowHandle handle) {
  auto it = windows_.find(handle);
  if (it == windows_.end()) return;
  const AppHandle app = it->second.app;
  spaces_.leave(it->second);
  windows_.erase(it);
  std::erase(zOrder_, handle);
  if (pressedButton_ && pressedButton_->window == handle) pressedButton_.reset();
  if (titleDrag_ && titleDrag_->window == handle) titleDrag_.reset();
  if (SimProcess* p = mutableProcess(app)) {
    std::erase(p->windows, handle);
    if (p->focused == handle) refocus(*p);
  }
}

Status World::close(WindowHandle handle) {
  const SimWindow* w = window(handle);
  if (!w) return noWindow(handle);
  const AppHandle app = w->app;
  const std::uint32_t number = w->number;
  takeAway(handle);
  const SimProcess* p = process(app);
  journal_.record(Happening{.kind = Happening::Kind::windowClosed,
                            .app = app,
                            .window = handle,
                            .pid = p ? p->pid() : 0,
                            .windowNumber = number});
  if (p && p->params.onClose == OnClose::quitWhenLast) {
    const bool anyLeft = std::any_of(p->windows.begin(), p->windows.end(),
                                     [&](WindowHandle h) { return isShown(windows_.at(h)); });
    if (!anyLeft) endProcess(app, false);
  }
  return Done{};
}

// Accessibility answers, the window server, installed applications.

void World::setAXFault(AppHandle app, const std::string& attribute, std::optional<AXFault> fault) {
  SimProcess* p = mutableProcess(app);
  if (!p) return;
  if (!fault || (fault->remaining && *fault->remaining <= 0)) {
    p->faults.erase(attribute);
    return;
  }
  p->faults.insert_or_assign(attribute, *fault);
}

std::optional<AXFault> World::takeAXFault(AppHandle app, const std::string& attribute) {
  SimProcess* p = mutableProcess(app);
  if (!p) return std::nullopt;
  auto it = p->faults.find(attribute);
  if (it == p->faults.end()) return std::nullopt;
  const AXFault fault = it->second;
  if (it->second.remaining && --*it->second.remaining <= 0) p->faults.erase(it);
  return fault;
}

void World::setWindowListFailure(std::optional<int> count) {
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
  if (SimProcess* p = mutableProcess(program->app())) p->isProgram = true;
  programs_.push_back(std::move(program));
}

ProgramProcess* World::currentProgram() const {
  return programs_.empty() ? nullptr : programs_.back().get();
}

void World::setRelaunchStarter(std::function<Result<AppHandle>(std::int32_t pid)> starter) {
  relaunchStarter_ = std::move(starter);
}

Result<AppHandle> World::launchRelaunched(const AppParams& params) {
  if (relaunchStarter_ && params.pid && !pids_.count(*params.pid))
    return relaunchStarter_(*params.pid);
  return launch(params);
}

void World::runOnThread(std::function<void()> work) {
  scheduler_.beginExternal();
  threads_.emplace_back([this, work = std::move(work)] {
    work();
    scheduler_.endExternal();
  });
}

}  // namespace vespane::desktop
