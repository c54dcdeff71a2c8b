/*
 * Simulates the windows of a desktop: opening, stacking, focus, minimizing, full screen, sheets
 * and closing. Each window lives in `all_` under its handle, its place in the stack is in
 * `zOrder_` (front first), and its process lists it too; openWindow fills all three and takeAway
 * empties them together, because lookups by `all_.at` rely on their agreeing. Whether a window is
 * on screen is not stored but worked out from its own flags, its Space, its process and the
 * front-most application. Changes therefore come first and refocus after them. Once a window is
 * open, a new frame goes through placeAt, which keeps sheet and element tree in step.
 */
#include "desktop/Windows.hpp"

#include <algorithm>

#include "desktop/World.hpp"

namespace vespane::desktop {

namespace {

// The cascade takes this origin as an offset from the screen's own origin.
const Rect kDefaultFrame{{100, 100}, {800, 600}};
constexpr double kCascadeStep = 22;
// NSWindow.Level.floating, where palettes live.
constexpr int kFloatingLayer = 3;
// A save sheet, as document applications show one.
constexpr Size kSheetSize{440, 180};

}  // namespace

SimWindow* Windows::mutableWindow(WindowHandle w) {
  auto it = all_.find(w);
  return it == all_.end() ? nullptr : &it->second;
}

const SimWindow* Windows::window(WindowHandle w) const {
  auto it = all_.find(w);
  return it == all_.end() ? nullptr : &it->second;
}

bool Windows::isOpen(WindowHandle w) const {
  const SimWindow* window = this->window(w);
  return window && isShown(*window);
}

std::uint32_t Windows::windowNumber(WindowHandle w) const {
  const SimWindow* window = this->window(w);
  return window ? window->number : 0;
}

std::optional<AppHandle> Windows::ownerOf(WindowHandle w) const {
  const SimWindow* window = this->window(w);
  if (!window) return std::nullopt;
  return window->app;
}

std::optional<Rect> Windows::windowFrame(WindowHandle w) const {
  const SimWindow* window = this->window(w);
  if (!window) return std::nullopt;
  return window->frame;
}

std::optional<Point> Windows::partPoint(WindowHandle w, WindowArea area) const {
  const SimWindow* window = this->window(w);
  if (!window) return std::nullopt;
  return window->tree.partPoint(area);
}

// Call this only after a lookup has failed. Handles are counted upwards and not reused, so one
// below `nextWindow_` that is no longer in `all_` must have belonged to a window that closed,
// while 0 was not given out.
Refusal Windows::noWindow(WindowHandle w) const {
  if (w == 0 || w >= nextWindow_) return Refusal{"no such window"};
  return Refusal{"the window has closed"};
}

Result<WindowHandle> Windows::openWindow(AppHandle app, const WindowParams& params, Opening how) {
  SimProcess* p = world_.processes_.mutableProcess(app);
  if (!p) return world_.processes_.noProcess(app);
  std::size_t display = 0;
  if (params.screen) {
    const int index = *params.screen;
    // While no screen is attached only the first screen's Spaces take windows.
    const auto& displays = world_.spaces_.displays_;
    if (index < 0 || static_cast<std::size_t>(index) >= displays.size() ||
        (index > 0 && !displays[static_cast<std::size_t>(index)].frame))
      return Refusal{"there is no screen " + std::to_string(index)};
    display = static_cast<std::size_t>(index);
  }
  // An existing Space decides the display, and a screen named as well must agree with it. A number
  // used earlier but gone is refused; one not used so far passes and gets its desktop Space
  // further down. A full-screen window skips this, since it gets a Space of its own.
  if (params.space && !params.fullscreen) {
    const int space = *params.space;
    if (world_.spaces_.exists(space)) {
      if (params.screen && world_.spaces_.displayOf(space) != display)
        return Refusal{"Space " + std::to_string(space) + " is not on screen " +
                       std::to_string(display)};
      display = world_.spaces_.displayOf(space);
    } else if (world_.spaces_.everUsed(space)) {
      return world_.spaces_.noSpace(space);
    }
  }

  // The refusals are all behind this point, so a refused opening uses up no handle, window number,
  // cascade place or Space.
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
    // Only this branch advances the cascade: a window with a given frame, a full-screen one or one
    // an application opens by itself leaves the next default place untouched.
    w.frame = cascadeFrame(display);
  } else {
    w.frame = kDefaultFrame;
  }
  // The display's current Space is handed to makeSpace before it is overwritten, as leaving full
  // screen later looks for the Space to go back to. No earlier frame is noted here, which is how
  // leaveFullScreen recognises a window that was born full screen.
  if (params.fullscreen) {
    Spaces::Display& d = world_.spaces_.displays_[display];
    if (d.frame) w.frame = fullScreenFrame(w, *d.frame);
    const int space = world_.spaces_.makeSpace(display, w.handle, d.current);
    d.current = space;
    w.space = space;
  } else if (params.space) {
    if (!world_.spaces_.exists(*params.space))
      world_.spaces_.makeDesktopSpace(*params.space, display);
    w.space = *params.space;
  } else {
    w.space = world_.spaces_.current(display);
  }
  w.tree = ElementTree(w.frame, params);
  // These are copied because `w` is moved into the map next and must not be read afterwards.
  const WindowHandle handle = w.handle;
  const std::uint32_t number = w.number;
  const int layer = w.layer;
  all_.emplace(handle, std::move(w));
  if (params.fullscreen && params.toolbar) {
    // The strip enters the window server after its window, with the next number.
    SimWindow& opened = all_.at(handle);
    const Rect screen = world_.spaces_.displays_[display].frame.value_or(opened.frame);
    opened.toolbarStrip = SimWindow::Attached{
        nextNumber_++, Rect{screen.origin, {screen.size.width, *params.toolbar}}};
  }
  // "In front" is among the windows of its layer; z-order across layers is settled by the layer.
  auto at = zOrder_.begin();
  const std::optional<AppHandle> front = world_.processes_.frontmost();
  const bool behindFront = how == Opening::asLaunched && params.background && front &&
                           *front != app && world_.processes_.process(*front);
  if (behindFront) {
    // The loop runs to the end so that `at` lands behind the last match, not the first. With front
    // application A and a stack of A1, B1, A2, C1 in one layer, the new window goes between A2 and
    // C1. If A has no window in this layer, `at` stays at the very front.
    for (auto it = zOrder_.begin(); it != zOrder_.end(); ++it) {
      const SimWindow& other = all_.at(*it);
      if (other.app == *front && other.layer == layer) at = it + 1;
    }
  }
  zOrder_.insert(at, handle);
  p->windows.push_back(handle);
  // Focus belongs to the process, so even a background window becomes the focused one of its own
  // application; only the block below makes that application front-most.
  if (!params.minimized) p->focused = handle;
  if (how == Opening::asLaunched && !params.background && !params.minimized) {
    world_.processes_.frontmost_ = app;
    p->hidden = false;
  }
  world_.journal_.record(Happening{.kind = Happening::Kind::windowOpened,
                                   .app = app,
                                   .window = handle,
                                   .pid = p->pid(),
                                   .windowNumber = number});
  return handle;
}

// Gives the next default place on a display and moves its counter on. On a 1440 by 900 screen at
// the origin, step 9 ends at y = 100 + 198 + 600 = 898 and still fits; step 10 would end at 920,
// so the cascade starts again at step 0 and the counter is left at 1. Step 0 is accepted even
// where it does not fit, since there is nothing smaller to fall back to.
Rect Windows::cascadeFrame(std::size_t display) {
  Spaces::Display& d = world_.spaces_.displays_[display];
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

// The toolbar strip takes its height off the top: 50 points on a 900-point screen leave a window
// 850 high, starting 50 lower. Capping the strip at the screen's height keeps the window's height
// from going negative.
Rect Windows::fullScreenFrame(const SimWindow& w, const Rect& screen) const {
  if (!w.params.toolbar) return screen;
  const double strip = std::min(*w.params.toolbar, screen.size.height);
  return Rect{{screen.origin.x, screen.origin.y + strip},
              {screen.size.width, screen.size.height - strip}};
}

bool Windows::isOnCurrentSpace(const SimWindow& w) const {
  return world_.spaces_.isCurrent(w.space);
}

// Depends on the front-most application as well as on the window, so a palette can appear or
// vanish without any change to the window itself.
bool Windows::isOnScreen(const SimWindow& w) const {
  if (!isShown(w) || w.minimized || !isOnCurrentSpace(w)) return false;
  const SimProcess* p = world_.processes_.process(w.app);
  if (!p || p->hidden) return false;
  // Panels hide while their application is not active.
  return w.params.kind != WindowKind::floating || !w.params.hides ||
         world_.processes_.frontmost_ == w.app;
}

// Includes windows that are minimized, hidden with their application or on another Space; callers
// that want visible ones filter with isOnScreen. The pointers lead into `all_`, so use them before
// windows are opened or closed.
std::vector<const SimWindow*> Windows::windowsFrontToBack() const {
  std::vector<const SimWindow*> result;
  result.reserve(zOrder_.size());
  for (WindowHandle h : zOrder_) {
    const SimWindow& w = all_.at(h);
    if (isShown(w)) result.push_back(&w);
  }
  // The sort must be stable, as `zOrder_` holds the order within a layer. A stack of a (layer 0),
  // b (layer 3), c (layer 0) comes out as b, a, c.
  std::stable_sort(result.begin(), result.end(),
                   [](const SimWindow* a, const SimWindow* b) { return a->layer > b->layer; });
  return result;
}

std::vector<ShownWindow> Windows::windowsOnScreen() const {
  std::vector<ShownWindow> shown;
  for (const SimWindow* w : windowsFrontToBack()) {
    if (!isOnScreen(*w)) continue;
    shown.push_back(
        ShownWindow{.handle = w->handle,
                    .app = w->app,
                    .kind = w->params.kind,
                    .title = w->params.title,
                    .frame = w->frame,
                    .fullscreen = w->params.fullscreen,
                    .hasCloseButton = w->params.hasCloseButton,
                    .closeEnabled = isButtonEnabled(*w, ElementNode::Part::closeButton),
                    .minimizeEnabled = isButtonEnabled(*w, ElementNode::Part::minimize),
                    .zoomEnabled = isButtonEnabled(*w, ElementNode::Part::zoom),
                    .alpha = w->params.alpha,
                    .sheet = w->sheet ? std::optional<Rect>(w->sheet->frame) : std::nullopt});
  }
  return shown;
}

// Follows `zOrder_` as it stands, without sorting by layer, so a floating window is not
// necessarily first here.
std::vector<WindowHandle> Windows::windowsOf(AppHandle app) const {
  std::vector<WindowHandle> result;
  const SimProcess* p = world_.processes_.process(app);
  if (!p) return result;
  for (WindowHandle h : zOrder_) {
    const SimWindow& w = all_.at(h);
    if (w.app == app && isShown(w)) result.push_back(h);
  }
  return result;
}

std::optional<std::uint64_t> Windows::elementAt(Point p) const {
  const SimWindow* window = windowAt(p);
  if (!window) return std::nullopt;
  return windowNode(window->handle, window->tree.deepestAt(p));
}

// A frame may reach past the edge of its screen, so the point is checked against the screens
// first; a part of a window lying off every screen cannot be hit.
const SimWindow* Windows::windowAt(Point p) const {
  if (!world_.spaces_.onSomeScreen(p)) return nullptr;
  for (const SimWindow* w : windowsFrontToBack()) {
    if (isOnScreen(*w) && w->frame.contains(p)) return w;
  }
  return nullptr;
}

void Windows::bringToFront(WindowHandle w) {
  auto it = std::find(zOrder_.begin(), zOrder_.end(), w);
  if (it == zOrder_.end()) return;
  // Rotating shifts the windows that were in front back by one and keeps their order: a, b, c, d
  // with c raised becomes c, a, b, d.
  std::rotate(zOrder_.begin(), it, it + 1);
}

// Raises the window and focuses it within its application, but unlike focus it neither makes the
// application front-most nor unhides it, restores the window or switches Spaces.
void Windows::orderFront(WindowHandle handle) {
  SimWindow* w = mutableWindow(handle);
  if (!w) return;
  bringToFront(handle);
  if (SimProcess* p = world_.processes_.mutableProcess(w->app)) p->focused = handle;
}

// Once the window is known to be shown, this settles the other conditions isOnScreen tests:
// process not hidden, window not minimized, its application front-most and its Space current.
Status Windows::focus(WindowHandle handle) {
  SimWindow* w = mutableWindow(handle);
  if (!w) return noWindow(handle);
  if (!isShown(*w)) return Refusal{"the window is not shown"};
  SimProcess* p = world_.processes_.mutableProcess(w->app);
  if (!p) return world_.processes_.noProcess(w->app);
  p->hidden = false;
  w->minimized = false;
  world_.processes_.frontmost_ = p->handle;
  bringToFront(handle);
  p->focused = handle;
  world_.spaces_.makeCurrent(w->space);
  return Done{};
}

Status Windows::setMinimized(WindowHandle handle, bool minimized) {
  SimWindow* w = mutableWindow(handle);
  if (!w) return noWindow(handle);
  if (minimized && w->minimized) return Refusal{"the window is minimized already"};
  // The minimize button is disabled in full screen too, so this test has to come before the
  // button's for the refusal to give the real reason.
  if (minimized && w->params.fullscreen) return Refusal{"a full-screen window cannot be minimized"};
  if (minimized && !isButtonEnabled(*w, ElementNode::Part::minimize))
    return Refusal{"its minimize button is disabled"};
  if (!minimized && !w->minimized) return Refusal{"the window is not minimized"};
  // The flag must change before refocus runs below, or the window being minimized could still
  // count as on screen and be picked again.
  w->minimized = minimized;
  SimProcess* p = world_.processes_.mutableProcess(w->app);
  if (minimized) {
    w->minimizedOrder = ++minimizings_;
    if (p && p->focused == handle) refocus(*p);
    return Done{};
  }
  if (!p) return Done{};
  world_.spaces_.makeCurrent(w->space);
  world_.processes_.frontmost_ = p->handle;
  p->hidden = false;
  bringToFront(handle);
  p->focused = handle;
  return Done{};
}

// Order matters here: the display is found through the old Space, the frame is saved before
// placeAt replaces it, and the full-screen flag is set before placeAt hands the parameters to the
// element tree.
void Windows::enterFullScreen(SimWindow& w) {
  const std::size_t display = world_.spaces_.displayOf(w.space);
  Spaces::Display& d = world_.spaces_.displays_[display];
  const int space = world_.spaces_.makeSpace(display, w.handle, d.current);
  d.current = space;
  w.space = space;
  w.frameBeforeFullScreen = w.frame;
  w.params.fullscreen = true;
  if (d.frame) placeAt(w, fullScreenFrame(w, *d.frame));
}

void Windows::leaveFullScreen(SimWindow& w) {
  const std::size_t display = world_.spaces_.displayOf(w.space);
  const Spaces::Display& d = world_.spaces_.displays_[display];
  const Rect screen = d.frame.value_or(d.lastFrame);
  // A window opened full screen has had no frame of its own: it gets the first default place.
  const Rect frame = w.frameBeforeFullScreen.value_or(
      Rect{{screen.origin.x + kDefaultFrame.origin.x, screen.origin.y + kDefaultFrame.origin.y},
           kDefaultFrame.size});
  // The Space to return to is read from the window's own Space before leave, because a full-screen
  // Space can disappear once its window has left it.
  auto own = world_.spaces_.all_.find(w.space);
  const int before = own != world_.spaces_.all_.end() ? own->second.previous : 0;
  world_.spaces_.leave(w);
  // Looked up again after leave, as the earlier Space may itself be gone by now. It is used only
  // if it exists, is still on this display and holds no full-screen window; otherwise the window
  // goes to the display's desktop Space.
  auto back = world_.spaces_.all_.find(before);
  const bool backThere = back != world_.spaces_.all_.end() && back->second.display == display &&
                         back->second.fullScreenWindow == 0;
  w.space = backThere ? before : world_.spaces_.desktopShown(display);
  world_.spaces_.makeCurrent(w.space);
  w.params.fullscreen = false;
  w.params.toolbar.reset();
  w.toolbarStrip.reset();
  w.frameBeforeFullScreen.reset();
  placeAt(w, frame);
}

// Asking for the state the window already has does nothing, so a repeated call does not raise it
// again. Showing it focuses it within its application but leaves the front-most application alone.
void Windows::setVisible(WindowHandle handle, bool visible) {
  SimWindow* w = mutableWindow(handle);
  if (!w || w->visible == visible) return;
  w->visible = visible;
  SimProcess* p = world_.processes_.mutableProcess(w->app);
  if (!p) return;
  if (visible) {
    bringToFront(handle);
    p->focused = handle;
  } else if (p->focused == handle) {
    refocus(*p);
  }
}

Status Windows::moveToSpace(WindowHandle handle, int space) {
  SimWindow* w = mutableWindow(handle);
  if (!w) return noWindow(handle);
  if (!world_.spaces_.exists(space)) return world_.spaces_.noSpace(space);
  if (w->space == space) return Done{};
  // The window leaves while `space` still names the old Space; assigning the new one first would
  // hide from leave where it came from.
  world_.spaces_.leave(*w);
  w->space = space;
  // The focused window is never one the person cannot see: it moves on to one on screen.
  SimProcess* p = world_.processes_.mutableProcess(w->app);
  if (p && p->focused == handle && !isOnScreen(*w)) refocus(*p);
  return Done{};
}

void Windows::setTitle(WindowHandle handle, const std::string& title) {
  if (SimWindow* w = mutableWindow(handle)) w->params.title = title;
}

Status Windows::setFieldFault(WindowHandle handle, const std::string& key, FieldFault fault) {
  SimWindow* w = mutableWindow(handle);
  if (!w) return noWindow(handle);
  w->fieldFaults.insert_or_assign(key, fault);
  return Done{};
}

// With no delay the work runs before this returns and may close the window or end the process, so
// callers must not use pointers to either afterwards.
void Windows::afterDelay(const SimProcess& p, Micros delay, std::function<void()> work) {
  if (delay <= 0) {
    work();
    return;
  }
  world_.scheduler_.post(p.owner, world_.scheduler_.now() + delay, std::move(work));
}

// Handles a person's request to close, which need not close anything. The request is journaled
// first, then the application's hook takes over if it has one; without a hook a spare tab is
// closed, or else the application's close policy decides. close, by contrast, removes the window
// unconditionally.
void Windows::requestClose(WindowHandle handle, Happening::CloseSource by) {
  SimWindow* w = mutableWindow(handle);
  if (!w || !isShown(*w)) return;
  const SimProcess* p = world_.processes_.process(w->app);
  if (!p) return;
  // While a sheet is up the close button is disabled and Cmd-W finds nothing to close.
  if (w->sheet) return;
  world_.journal_.record(Happening{.kind = Happening::Kind::closeRequested,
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
    world_.journal_.record(Happening{.kind = Happening::Kind::tabClosed,
                                     .app = p->handle,
                                     .window = handle,
                                     .pid = p->pid(),
                                     .windowNumber = w->number});
    return;
  }
  switch (p->params.onClose) {
    case OnClose::close:
    case OnClose::quitWhenLast:
      // The handle is captured rather than a pointer because the window may be gone when the work
      // runs; close then just returns a refusal.
      afterDelay(*p, p->params.closeDelay, [this, handle] { close(handle); });
      break;
    case OnClose::reopen:
      afterDelay(*p, p->params.closeDelay, [this, handle] {
        const SimWindow* old = window(handle);
        if (!old) return;
        const AppHandle app = old->app;
        // Frame and Space are copied out before close, after which `old` points to nothing.
        // Everything else takes its default, so the replacement has no title and gets a number of
        // its own.
        WindowParams replacement;
        replacement.frame = old->frame;
        replacement.space = old->space;
        close(handle);
        // Its Space may have gone with it (a full-screen window's).
        if (replacement.space && !world_.spaces_.exists(*replacement.space))
          replacement.space.reset();
        if (world_.processes_.process(app)) openWindow(app, replacement, Opening::byApplication);
      });
      break;
    case OnClose::dialog: {
      for (WindowHandle h : p->windows) {
        if (all_.at(h).dialogFor == handle) return;  // its dialog is already up
      }
      WindowParams dialog;
      dialog.kind = WindowKind::dialog;
      // Centred across the window, just under its title bar: a window 800 wide at x = 100 gets its
      // dialog at x = 300. A window narrower than 400 gets it flush with its left edge.
      dialog.frame = Rect{{w->frame.origin.x + std::max(0.0, (w->frame.size.width - 400) / 2),
                           w->frame.origin.y + 28},
                          {400, 200}};
      dialog.space = w->space;
      if (auto d = openWindow(p->handle, dialog, Opening::byApplication))
        mutableWindow(*d)->dialogFor = handle;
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

void Windows::showSheet(SimWindow& w) {
  const Rect& f = w.frame;
  // At least 20 points stay free at each side and below the sheet while the window is large
  // enough, and the size does not go below zero. An 800 by 600 window at (100, 100) gets the full
  // 440 by 180 at (280, 128); one of 300 by 200 gets 260 by 152.
  const double width = std::min(kSheetSize.width, std::max(0.0, f.size.width - 40));
  const double height = std::min(kSheetSize.height, std::max(0.0, f.size.height - 48));
  const Rect frame{{f.origin.x + (f.size.width - width) / 2, f.origin.y + 28}, {width, height}};
  w.sheet = SimWindow::Attached{nextNumber_++, frame};
  w.tree.showSheet(frame);
  const SimProcess* p = world_.processes_.process(w.app);
  world_.journal_.record(Happening{.kind = Happening::Kind::sheetShown,
                                   .app = w.app,
                                   .window = w.handle,
                                   .pid = p ? p->pid() : 0,
                                   .windowNumber = w.number});
}

Status Windows::dismissSheet(WindowHandle handle) {
  SimWindow* w = mutableWindow(handle);
  if (!w) return noWindow(handle);
  if (!w->sheet) return Refusal{"no sheet is up on it"};
  // The window's record and its element tree both know of the sheet and must drop it together;
  // clearing the record is also what enables the close button again.
  w->sheet.reset();
  w->tree.hideSheet();
  const SimProcess* p = world_.processes_.process(w->app);
  world_.journal_.record(Happening{.kind = Happening::Kind::sheetDismissed,
                                   .app = w->app,
                                   .window = handle,
                                   .pid = p ? p->pid() : 0,
                                   .windowNumber = w->number});
  return Done{};
}

// Moves a window from the area `from` to `screen`. A window that owns its full-screen Space is
// fitted to the new screen, while any other keeps its size and its offset from the screen's
// corner.
void Windows::layOnto(SimWindow& w, const Rect& from, const Rect& screen) {
  const auto own = world_.spaces_.all_.find(w.space);
  if (own != world_.spaces_.all_.end() && own->second.fullScreenWindow == w.handle) {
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
    // A window 800 wide at x = 1500, laid onto a screen 1440 wide at the origin, would end at 2300
    // and is moved to x = 640.
    if (frame.origin.x + frame.size.width > right) frame.origin.x = right - frame.size.width;
    if (frame.origin.y + frame.size.height > bottom) frame.origin.y = bottom - frame.size.height;
    placeAt(w, frame);
  }
}

// Both tests are needed, because a floating window can be given layer 0 explicitly and a standard
// one a higher layer.
bool Windows::countsForActivation(const SimWindow& w) {
  return w.layer == 0 && w.params.kind != WindowKind::floating;
}

void Windows::placeAt(SimWindow& w, const Rect& frame) {
  w.frame = frame;
  if (w.sheet) {
    // The sheet hangs below the title bar, centred, wherever its window went.
    const Size size = w.sheet->frame.size;
    w.sheet->frame = Rect{
        {frame.origin.x + (frame.size.width - size.width) / 2, frame.origin.y + kTitleBarHeight},
        size};
  }
  // Comes last because the tree is laid out from the sheet's new frame as well as the window's.
  w.tree.layOut(frame, w.params, w.sheet ? std::optional<Rect>(w.sheet->frame) : std::nullopt);
}

// Picks the process's front-most window in `zOrder_` that is on screen, or 0 for none. Callers
// first apply the change that took the old window out of view, since the choice rests on
// isOnScreen.
void Windows::refocus(SimProcess& p) {
  p.focused = 0;
  for (WindowHandle h : zOrder_) {
    const SimWindow& w = all_.at(h);
    if (w.app == p.handle && isOnScreen(w)) {
      p.focused = h;
      return;
    }
  }
}

// Removes a window without journaling it or ending its process; close adds both. The Space is told
// while the window still exists, and the handle leaves `zOrder_` before refocus, which would
// otherwise look up a missing entry and throw. A button press or title drag under way on the
// window is dropped, so neither goes on naming a window that is gone.
void Windows::takeAway(WindowHandle handle) {
  auto it = all_.find(handle);
  if (it == all_.end()) return;
  const AppHandle app = it->second.app;
  world_.spaces_.leave(it->second);
  all_.erase(it);
  std::erase(zOrder_, handle);
  if (world_.pressedButton_ && world_.pressedButton_->window == handle)
    world_.pressedButton_.reset();
  if (world_.titleDrag_ && world_.titleDrag_->window == handle) world_.titleDrag_.reset();
  if (SimProcess* p = world_.processes_.mutableProcess(app)) {
    std::erase(p->windows, handle);
    if (p->focused == handle) refocus(*p);
  }
}

Status Windows::close(WindowHandle handle) {
  const SimWindow* w = window(handle);
  if (!w) return noWindow(handle);
  // Application and number are saved because `w` dangles after takeAway, yet the journal entry
  // needs them.
  const AppHandle app = w->app;
  const std::uint32_t number = w->number;
  takeAway(handle);
  const SimProcess* p = world_.processes_.process(app);
  world_.journal_.record(Happening{.kind = Happening::Kind::windowClosed,
                                   .app = app,
                                   .window = handle,
                                   .pid = p ? p->pid() : 0,
                                   .windowNumber = number});
  if (p && p->params.onClose == OnClose::quitWhenLast) {
    const bool anyLeft = std::any_of(p->windows.begin(), p->windows.end(),
                                     [&](WindowHandle h) { return isShown(all_.at(h)); });
    // The window's closing is already in the journal here, so it comes before anything that ending
    // the process records.
    if (!anyLeft) world_.processes_.endProcess(app, false);
  }
  return Done{};
}

// A sheet blocks only the close button. Full screen disables minimize but leaves zoom enabled, as
// zoom is also the way back out.
bool Windows::isButtonEnabled(const SimWindow& w, ElementNode::Part button) const {
  // Dialogs and palettes allow their close button only.
  const bool standard = w.params.kind == WindowKind::standard;
  switch (button) {
    case ElementNode::Part::closeButton:
      return w.params.hasCloseButton && !w.sheet;
    case ElementNode::Part::minimize:
      return standard && w.params.minimizable && !w.params.fullscreen;
    case ElementNode::Part::zoom:
      return standard && w.params.zoomable;
    default:
      return false;
  }
}

Status Windows::zoom(WindowHandle handle) {
  SimWindow* w = mutableWindow(handle);
  if (!w) return noWindow(handle);
  if (!isButtonEnabled(*w, ElementNode::Part::zoom)) return Refusal{"its zoom button is disabled"};
  if (w->minimized) return Refusal{"the window is minimized"};
  if (w->params.fullscreen) {
    leaveFullScreen(*w);
  } else {
    enterFullScreen(*w);
  }
  // Activation follows the switch, so it finds the window already in its new Space.
  world_.activateByPress(handle);
  return Done{};
}

}  // namespace vespane::desktop
