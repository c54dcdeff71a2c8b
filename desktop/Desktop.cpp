#include "desktop/Desktop.hpp"

#include <stdexcept>

#include "desktop/AccessibilityService.hpp"
#include "desktop/EventTapService.hpp"
#include "desktop/ProgramProcess.hpp"
#include "desktop/WorkspaceService.hpp"
#include "desktop/World.hpp"
#include "desktop/appkit/AppKitWorld.hpp"

namespace vespane::desktop {

namespace {

// macOS virtual key codes of the letter and digit keys (ANSI layout).
std::uint16_t keyCodeOf(const std::string& character) {
  static const char* const kLetters = "asdfhgzxcv?bqweryt123465=97-80]ou[ip?lj'k;\\,/nm.";
  if (character.size() != 1) return 0;
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(character[0])));
  for (std::uint16_t code = 0; kLetters[code]; ++code) {
    if (kLetters[code] == c && c != '?') return code;
  }
  return 0;
}

}  // namespace

Desktop::Desktop(host::Scheduler::Mode mode)
    : appKit_(std::make_unique<AppKitWorld>(*this)), world_(std::make_unique<World>(mode)) {}
Desktop::~Desktop() = default;

host::Scheduler& Desktop::scheduler() {
  return world_->scheduler;
}
AppKitWorld& Desktop::appKit() {
  return *appKit_;
}
World& Desktop::world() {
  return *world_;
}

Micros Desktop::now() const {
  return world_->scheduler.now();
}
void Desktop::runDue() {
  world_->scheduler.runDue();
  appKit_->display();
}
void Desktop::advance(Micros delta) {
  world_->scheduler.advanceBy(delta);
  appKit_->display();
}

void Desktop::addScreen(Size size, std::optional<Point> at) {
  auto& screens = world_->screens;
  Point origin;
  if (at) {
    origin = *at;
  } else if (!screens.empty()) {
    const Rect& last = screens.back();
    origin = {last.origin.x + last.size.width, last.origin.y};
  }
  screens.push_back(Rect{origin, size});
}

void Desktop::removeAllScreens() {
  world_->screens.clear();
}
std::vector<Rect> Desktop::screenFrames() const {
  return world_->screens;
}
int Desktop::currentSpace() const {
  return world_->currentSpace;
}
void Desktop::setCurrentSpace(int space) {
  world_->setCurrentSpace(space);
}

AppHandle Desktop::launchApp(const AppSpec& params) {
  const int index = world_->appLines++;
  AppSpec filled = params;
  if (!filled.pid) filled.pid = 501 + index;
  return world_->launch(filled);
}

WindowHandle Desktop::openWindow(AppHandle app, const WindowSpec& params) {
  return world_->openWindow(app, params);
}

void Desktop::focus(WindowHandle w) {
  world_->focus(w);
}
void Desktop::activate(AppHandle app) {
  world_->activate(app);
}
void Desktop::minimize(WindowHandle w, bool minimized) {
  world_->setMinimized(w, minimized);
}
void Desktop::hide(AppHandle app, bool hidden) {
  world_->setHidden(app, hidden);
}
void Desktop::closeWindow(WindowHandle w) {
  world_->closeNow(w);
}

void Desktop::moveWindow(WindowHandle w, int space) {
  if (Window* window = world_->window(w)) window->space = space;
}

void Desktop::quitApp(AppHandle app) {
  world_->endProcess(app, false);
}

void Desktop::setOnCloseRequest(AppHandle app, std::function<void(WindowHandle)> handler) {
  if (Process* p = world_->process(app)) p->onCloseRequest = std::move(handler);
}

void Desktop::setWindowVisible(WindowHandle w, bool visible) {
  world_->setVisible(w, visible);
}

void Desktop::setAXFault(AppHandle app, const std::string& attribute, std::optional<AXError> error,
                         std::optional<int> count) {
  Process* p = world_->process(app);
  if (!p) return;
  if (count && *count <= 0) {
    p->faults.erase(attribute);
    return;
  }
  p->faults.insert_or_assign(attribute, AXFault{error, count});
}

void Desktop::clearAXFault(AppHandle app, const std::string& attribute) {
  if (Process* p = world_->process(app)) p->faults.erase(attribute);
}

void Desktop::setWindowListFailure(std::optional<int> count) {
  world_->windowListFailsForever = !count;
  world_->windowListFailures.reset();
  if (count && *count > 0) world_->windowListFailures = count;
}

void Desktop::clearWindowListFailure() {
  world_->windowListFailsForever = false;
  world_->windowListFailures.reset();
}

void Desktop::setWindowField(WindowHandle w, const std::string& key, FieldFault fault) {
  if (Window* window = world_->window(w)) window->fieldFaults.insert_or_assign(key, fault);
}

void Desktop::loadWindowList(Array entries) {
  world_->loadedWindowList = std::move(entries);
}

void Desktop::clearLoadedWindowList() {
  world_->loadedWindowList.reset();
}

void Desktop::install(const std::string& bundleID, const std::string& path) {
  world_->installed.insert_or_assign(bundleID, path);
}

void Desktop::uninstall(const std::string& bundleID) {
  world_->installed.erase(bundleID);
}

Point Desktop::partPoint(WindowHandle w, WindowPart part) const {
  const Window* window = world_->window(w);
  if (!window) throw std::logic_error("no such window");
  return window->tree.partPoint(part);
}

InputVerdict Desktop::press(Point p) {
  return world_->dispatch(Event{.type = kCGEventLeftMouseDown, .location = p});
}

InputVerdict Desktop::release(Point p) {
  return world_->dispatch(Event{.type = kCGEventLeftMouseUp, .location = p});
}

InputVerdict Desktop::drag(Point p) {
  return world_->dispatch(Event{.type = kCGEventLeftMouseDragged, .location = p});
}

InputVerdict Desktop::key(std::uint64_t modifierFlags, const std::string& character, bool repeat,
                          bool convertible) {
  Event down{.type = kCGEventKeyDown,
             .flags = modifierFlags,
             .isRepeat = repeat,
             .characters = character,
             .keyCode = keyCodeOf(character)};
  Event up = down;
  up.type = kCGEventKeyUp;
  world_->keyWithoutNSEvent = !convertible;
  const InputVerdict verdict = world_->dispatch(down);
  world_->dispatch(up);
  world_->keyWithoutNSEvent = false;
  return verdict;
}

std::optional<InputVerdict> Desktop::lastInputVerdict() const {
  return world_->lastVerdict;
}

void Desktop::setAccessibilityTrusted(bool on) {
  world_->trusted = on;
}
bool Desktop::accessibilityTrusted() const {
  return world_->trusted;
}
void Desktop::setInputMonitoring(Grant g) {
  world_->inputMonitoring = g;
}

void Desktop::setTapCreateFails(TapKind kind, bool fails) {
  world_->tapCreateFails[static_cast<int>(kind)] = fails;
}

void Desktop::disableTap(TapKind kind, EventType reason) {
  for (const auto& tap : world_->liveTaps()) {
    if (tap->kind != kind) continue;
    tap->enabled = false;
    world_->record(Happening{.kind = Happening::Kind::tapDisabled, .eventType = reason});
    if (tap->sourcesAdded > 0) {
      world_->deliverNotice(*tap, reason);
    } else {
      tap->pendingNotice = reason;
    }
  }
}

void Desktop::setTapTimeout(Micros timeout) {
  world_->tapTimeout = timeout;
}

bool Desktop::tapExists(TapKind kind) const {
  for (const auto& tap : world_->liveTaps()) {
    if (tap->kind == kind) return true;
  }
  return false;
}

void Desktop::setRelaunchOutcome(RelaunchOutcome outcome) {
  world_->relaunchOutcome = outcome;
}

void Desktop::holdNextRelaunch() {
  world_->holdNextRelaunch = true;
}

bool Desktop::finishRelaunch(RelaunchOutcome outcome) {
  if (!world_->heldRelaunch) return false;
  World::HeldRelaunch held = std::move(*world_->heldRelaunch);
  world_->heldRelaunch.reset();
  completeRelaunch(*world_, held.requester, held.path, outcome, std::move(held.completion));
  return true;
}

bool Desktop::relaunchOutstanding() const {
  return world_->heldRelaunch.has_value();
}

void Desktop::setProgramStarter(std::function<void(AppHandle)> starter) {
  if (!starter) {
    world_->relaunchProgram = nullptr;
    return;
  }
  world_->relaunchProgram = [this, starter = std::move(starter)](std::int32_t pid) {
    const AppHandle app = launchProgramProcess(pid);
    world_->scheduler.post(world_->process(app)->owner, now(), [starter, app] { starter(app); });
    return app;
  };
}

void Desktop::setProgramDefaults(UserDefaults* defaults) {
  world_->programDefaults = defaults;
}
void Desktop::setProgramBundle(std::shared_ptr<Bundle> bundle) {
  world_->programBundle = std::move(bundle);
}
void Desktop::addLogEcho(LogSink* sink) {
  world_->logEchoes.push_back(sink);
}

AppHandle Desktop::launchProgramProcess(std::int32_t pid) {
  AppSpec params;
  params.pid = pid;
  params.bundleID = kVespaneBundleIdentifier;
  params.name = kProgramName;
  if (world_->programBundle) params.path = world_->programBundle->bundlePath();
  const AppHandle app = world_->launch(params);
  world_->process(app)->isProgram = true;
  world_->programs.push_back(std::make_unique<ProgramProcess>(*world_, app));
  if (!world_->programBundle) {
    // The process lives where its bundle is.
    world_->process(app)->path =
        world_->programs.back()->system().bundles->mainBundle()->bundlePath();
  }
  appKit_->attach(app, world_->programs.back()->system());
  return app;
}

System& Desktop::programSystem() {
  if (world_->programs.empty()) throw std::logic_error("the program's process was never launched");
  return world_->programs.back()->system();
}

const System& Desktop::programSystem() const {
  if (world_->programs.empty()) throw std::logic_error("the program's process was never launched");
  return world_->programs.back()->system();
}

bool Desktop::programRunning() const {
  return !world_->programs.empty() && world_->programs.back()->running();
}

std::optional<AppHandle> Desktop::programApp() const {
  if (world_->programs.empty()) return std::nullopt;
  return world_->programs.back()->app();
}

void Desktop::activateProgram() {
  if (auto app = programApp()) world_->activate(*app);
}

void Desktop::terminateProgram() {
  if (auto app = programApp()) world_->endProcess(*app, false);
}

bool Desktop::isRunning(AppHandle app) const {
  const Process* p = world_->process(app);
  return p && p->running;
}

std::size_t Desktop::openWindowCount(AppHandle app) const {
  return windowsOf(app).size();
}

bool Desktop::isOpen(WindowHandle w) const {
  const Window* window = world_->window(w);
  return window && world_->isShown(*window);
}

std::vector<ShownWindow> Desktop::windowsOnScreen() const {
  std::vector<ShownWindow> shown;
  for (const Window* w : world_->windowsFrontToBack()) {
    if (!world_->isOnScreen(*w)) continue;
    shown.push_back(ShownWindow{.handle = w->handle,
                                .app = w->app,
                                .kind = w->params.kind,
                                .title = w->params.title,
                                .frame = w->frame,
                                .fullscreen = w->ownsSpace,
                                .hasCloseButton = w->params.hasCloseButton,
                                .alpha = w->params.alpha});
  }
  return shown;
}

std::optional<std::string> Desktop::appName(AppHandle app) const {
  const Process* p = world_->process(app);
  return p ? p->name : std::nullopt;
}

std::optional<AppHandle> Desktop::frontmost() const {
  return world_->frontmost;
}

std::optional<WindowHandle> Desktop::focusedWindow(AppHandle app) const {
  const Process* p = world_->process(app);
  if (!p || !p->focused) return std::nullopt;
  return p->focused;
}

std::optional<AppHandle> Desktop::appWithPid(std::int32_t pid) const {
  const Process* p = world_->liveProcessWithPid(pid);
  if (!p) return std::nullopt;
  return p->handle;
}

std::int32_t Desktop::pid(AppHandle app) const {
  const Process* p = world_->process(app);
  return p ? p->pid : 0;
}

std::uint32_t Desktop::windowNumber(WindowHandle w) const {
  const Window* window = world_->window(w);
  return window ? window->number : 0;
}

std::optional<AppHandle> Desktop::ownerOf(WindowHandle w) const {
  const Window* window = world_->window(w);
  if (!window) return std::nullopt;
  return window->app;
}

std::vector<WindowHandle> Desktop::windowsOf(AppHandle app) const {
  std::vector<WindowHandle> result;
  for (WindowHandle h : world_->zOrder) {
    const Window* w = world_->window(h);
    if (w && w->app == app && world_->isShown(*w)) result.push_back(h);
  }
  return result;
}

std::uint64_t Desktop::accessibilityCallCount() const {
  return world_->accessibilityCalls;
}

const std::vector<Happening>& Desktop::happenings() const {
  return world_->happenings;
}
void Desktop::record(Happening h) {
  world_->record(std::move(h));
}
host::MemoryLogSink& Desktop::log() {
  return world_->memoryLog;
}

}  // namespace vespane::desktop
