/*
 * Backs one program's AppKit-style interfaces with the simulated desktop. Each small adapter holds
 * a reference to the same ProgramShell and keeps the program's state there, so a menu, delegate or
 * window set through one interface is seen by the others. `fill` hands the adapters out as plain
 * pointers, which stay valid only while the shell exists. Actions that would change the desktop
 * check alive() first, so calls made after the program has ended do little or nothing. Windows
 * report their closing back to the shell, which then picks the next key window.
 */
#include "desktop/appkit/ProgramShell.hpp"

#include <algorithm>

#include "desktop/World.hpp"

namespace vespane::desktop {

namespace {

// The answer given for an alert that can no longer be shown. Three buttons give
// kAlertFirstButtonReturn + 2; an alert without buttons counts as having one, so the result never
// falls below the first button's code.
ModalResponse lastButton(const Alert& alert) {
  const auto count = static_cast<ModalResponse>(std::max<std::size_t>(1, alert.buttons().size()));
  return kAlertFirstButtonReturn + count - 1;
}

}  // namespace

class ShellApplication : public Application {
 public:
  explicit ShellApplication(ProgramShell& shell) : shell_(shell) {}
  ActivationPolicy activationPolicy() const override { return shell_.policy; }
  void setActivationPolicy(ActivationPolicy policy) override { shell_.policy = policy; }
  MenuRef mainMenu() const override { return shell_.mainMenu; }
  void setMainMenu(MenuRef menu) override { shell_.mainMenu = std::move(menu); }
  ApplicationDelegate* delegate() const override { return shell_.delegate; }
  void setDelegate(ApplicationDelegate* delegate) override { shell_.delegate = delegate; }
  // Returns as soon as the launch callback does: there is no event loop here, and later events
  // reach the program through other calls.
  void run() override {
    if (shell_.alive() && shell_.delegate) shell_.delegate->applicationDidFinishLaunching();
  }
  void terminate() override {
    if (!shell_.alive()) return;
    // Cleared before quitting, so no window still reports itself as key while the program is being
    // taken down.
    shell_.key = nullptr;
    // This launch's own process, which need not be the newest (a relaunch starts another).
    shell_.desktop().quitApp(shell_.app);
  }
  void activateIgnoringOtherApps() override { shell_.activate(); }
  bool isActive() const override { return shell_.isActive(); }

 private:
  ProgramShell& shell_;
};

class ShellStatusBar : public StatusBar {
 public:
  explicit ShellStatusBar(ProgramShell& shell) : shell_(shell) {}
  // The caller always gets a usable item, but only a live program's item is kept in the shell. A
  // second call replaces the one the shell holds.
  std::shared_ptr<StatusItem> statusItem(double length) override {
    auto item = std::make_shared<StatusItem>(length);
    if (shell_.alive()) shell_.statusItem = item;
    return item;
  }

 private:
  ProgramShell& shell_;
};

class ShellAlert : public Alert {
 public:
  explicit ShellAlert(ProgramShell& shell) : shell_(shell) {}
  ModalResponse runModal() override {
    if (!shell_.alive()) return lastButton(*this);
    return shell_.kit.runAlert(*this);
  }

 private:
  ProgramShell& shell_;
};

class ShellAlerts : public Alerts {
 public:
  explicit ShellAlerts(ProgramShell& shell) : shell_(shell) {}
  std::unique_ptr<Alert> makeAlert() override { return std::make_unique<ShellAlert>(shell_); }

 private:
  ProgramShell& shell_;
};

class ShellOpenPanel : public OpenPanel {
 public:
  explicit ShellOpenPanel(ProgramShell& shell) : shell_(shell) {}
  ModalResponse runModal() override {
    // Forget the previous choice first, so a panel run again after the program has ended does not
    // return an old URL.
    url_.reset();
    if (!shell_.alive()) return kModalResponseCancel;
    auto answer = shell_.kit.runPanel(*this);
    url_ = answer.url;
    return answer.response;
  }
  std::optional<std::string> url() const override { return url_; }

 private:
  ProgramShell& shell_;
  std::optional<std::string> url_;
};

class ShellOpenPanels : public OpenPanels {
 public:
  explicit ShellOpenPanels(ProgramShell& shell) : shell_(shell) {}
  std::unique_ptr<OpenPanel> makeOpenPanel() override {
    return std::make_unique<ShellOpenPanel>(shell_);
  }

 private:
  ProgramShell& shell_;
};

class ShellWindows : public Windows {
 public:
  explicit ShellWindows(ProgramShell& shell) : shell_(shell) {}
  // Shares ownership with the shell's list, so the window outlives the program's own reference for
  // as long as it stays listed. Nothing appears on the desktop until makeKeyAndOrderFront; the
  // last two arguments have no effect.
  std::shared_ptr<vespane::Window> makeWindow(Rect contentRect, std::uint64_t styleMask,
                                              BackingStore, bool) override {
    auto window = std::make_shared<ShellWindow>(shell_, contentRect, styleMask);
    shell_.windows.push_back(window);
    return window;
  }

 private:
  ProgramShell& shell_;
};

class ShellLoginItem : public LoginItem {
 public:
  explicit ShellLoginItem(ProgramShell& shell) : shell_(shell) {}
  Status status() const override { return shell_.kit.loginItemStatus(); }
  std::optional<std::string> registerItem() override { return change(true); }
  std::optional<std::string> unregisterItem() override { return change(false); }

 private:
  std::optional<std::string> change(bool registering) {
    if (!shell_.alive()) return std::nullopt;
    return shell_.kit.changeLoginItem(registering);
  }
  ProgramShell& shell_;
};

// The switch lives in the program's defaults, as the update framework keeps it.
class ShellUpdater : public Updater {
 public:
  explicit ShellUpdater(ProgramShell& shell) : shell_(shell) {}
  bool automaticallyChecksForUpdates() const override {
    // Without defaults the switch reads as off. Reading works even after the program has ended,
    // while the setter below then ignores the change.
    return shell_.defaults && shell_.defaults->boolForKey(kAutomaticChecksKey);
  }
  void setAutomaticallyChecksForUpdates(bool on) override {
    if (shell_.alive() && shell_.defaults) shell_.defaults->set(kAutomaticChecksKey, Value(on));
  }

 private:
  ProgramShell& shell_;
};

class ShellUpdaterController : public UpdaterController {
 public:
  explicit ShellUpdaterController(ProgramShell& shell) : shell_(shell), updater_(shell) {}
  // The stand-in downloads and runs nothing: the request is only recorded.
  void checkForUpdates() override {
    if (shell_.alive()) shell_.record(Happening::Kind::updateCheck);
  }
  Updater& updater() override { return updater_; }

 private:
  ProgramShell& shell_;
  ShellUpdater updater_;
};

class ShellSoftwareUpdate : public SoftwareUpdate {
 public:
  explicit ShellSoftwareUpdate(ProgramShell& shell) : shell_(shell) {}
  // Each call makes a new controller, but they all share the shell's state. The started flag is
  // only ever raised here: a later call with false leaves it set.
  std::shared_ptr<UpdaterController> makeStandardUpdaterController(bool startingUpdater) override {
    if (startingUpdater && shell_.alive()) shell_.updaterStarted = true;
    return std::make_shared<ShellUpdaterController>(shell_);
  }

 private:
  ProgramShell& shell_;
};

// Tokens come from a rising counter, so removing an observer does not free its token for a later
// one.
NotificationCenter::ObserverToken ShellNotifications::addObserver(const std::string& name,
                                                                  std::function<void()> callback) {
  const ObserverToken token = next_++;
  observers_.emplace(token, std::make_pair(name, std::move(callback)));
  return token;
}

void ShellNotifications::removeObserver(ObserverToken token) {
  observers_.erase(token);
}

void ShellNotifications::post(const std::string& name) {
  if (!shell_.alive()) return;
  // Tokens are gathered before any callback runs, because a callback may add or remove observers
  // and upset an iteration over the map. An observer added during the post is therefore not called
  // until the next one.
  std::vector<ObserverToken> matching;
  for (const auto& [token, entry] : observers_) {
    if (entry.first == name) matching.push_back(token);
  }
  for (ObserverToken token : matching) {
    auto it = observers_.find(token);
    if (it == observers_.end()) continue;  // removed by an earlier callback
    // Called through a copy: a callback that removes its own observer would otherwise destroy the
    // function while it is running.
    auto callback = it->second.second;
    if (callback) callback();
  }
}

ProgramShell::ProgramShell(AppKitWorld& kit, AppHandle app, UserDefaults* defaults)
    : kit(kit),
      app(app),
      defaults(defaults),
      notifications(std::make_unique<ShellNotifications>(*this)),
      application(std::make_unique<ShellApplication>(*this)),
      statusBar(std::make_unique<ShellStatusBar>(*this)),
      alerts(std::make_unique<ShellAlerts>(*this)),
      openPanels(std::make_unique<ShellOpenPanels>(*this)),
      windowFactory(std::make_unique<ShellWindows>(*this)),
      loginItem(std::make_unique<ShellLoginItem>(*this)),
      softwareUpdate(std::make_unique<ShellSoftwareUpdate>(*this)) {}

ProgramShell::~ProgramShell() {
  // The windows' contents go first, while every service they may call still exists.
  key = nullptr;
  windows.clear();
  statusItem.reset();
  mainMenu.reset();
}

// The pointers do not own anything, so `system` must not use them once this shell is destroyed.
void ProgramShell::fill(System& system) {
  system.application = application.get();
  system.statusBar = statusBar.get();
  system.alerts = alerts.get();
  system.openPanels = openPanels.get();
  system.windows = windowFactory.get();
  system.loginItem = loginItem.get();
  system.softwareUpdate = softwareUpdate.get();
  system.notifications = notifications.get();
}

// Asked of the desktop each time and not cached, so the answer changes as soon as the desktop
// stops listing the program as running.
bool ProgramShell::alive() const {
  return kit.desktop().isRunning(app);
}

bool ProgramShell::isActive() {
  return alive() && desktop().frontmost() == app;
}

void ProgramShell::activate() {
  if (!alive()) return;
  // Read before activating, since afterwards the change could not be told from a program that was
  // already in front. Every activation is recorded, but the notification goes out only on a real
  // change.
  const bool wasActive = isActive();
  desktop().activateProgram();
  record(Happening::Kind::programActivated);
  if (!wasActive) postDidBecomeActive();
}

void ProgramShell::postDidBecomeActive() {
  if (!alive()) return;
  // Recorded before the observers run, so that whatever their callbacks record comes after it.
  record(Happening::Kind::becameActive);
  notifications->post(kApplicationDidBecomeActiveNotification);
}

ShellWindow* ProgramShell::windowWithHandle(WindowHandle handle) {
  for (auto& w : windows) {
    // Zero marks a window that has not been opened yet. Several windows may hold it at once, so it
    // must never match.
    if (handle != 0 && w->handle() == handle) return w.get();
  }
  return nullptr;
}

ShellWindow* ProgramShell::windowFor(const vespane::Window& window) {
  for (auto& w : windows) {
    if (w.get() == &window) return w.get();
  }
  return nullptr;
}

// Moves the key role on when the key window goes away; closing any other window changes nothing.
// The first visible window in the order windowsOf gives takes over, and with none left `key` stays
// null.
void ProgramShell::windowOrderedOut(const ShellWindow& window) {
  if (key != &window) return;
  key = nullptr;
  if (!alive()) return;
  for (WindowHandle h : desktop().windowsOf(app)) {
    ShellWindow* w = windowWithHandle(h);
    if (w && w->isVisible()) {
      key = w;
      return;
    }
  }
}

void ProgramShell::record(Happening::Kind kind) {
  Happening h;
  h.kind = kind;
  h.app = app;
  h.pid = desktop().pid(app);
  kit.record(std::move(h));
}

// The program's windows.

ShellWindow::ShellWindow(ProgramShell& shell, Rect contentRect, std::uint64_t styleMask)
    : shell_(shell), origin_(contentRect.origin), size_(contentRect.size), styleMask_(styleMask) {}

Rect ShellWindow::contentRect() const {
  // `origin_` is the corner of the whole frame, title bar included, so the content starts that
  // much further along y.
  return {{origin_.x, origin_.y + kTitleBarHeight}, size_};
}

void ShellWindow::setTitle(std::string title) {
  // Stored even before the window is opened, because makeKeyAndOrderFront passes the stored title
  // on when it opens it.
  title_ = std::move(title);
  if (handle_ == 0 || !shell_.alive()) return;
  shell_.desktop().world().setTitle(handle_, title_);
}

void ShellWindow::center() {
  // Placement is taken when the window first enters the world; the program centres before.
  const auto screens = shell_.desktop().screenFrames();
  if (screens.empty()) return;
  // The first screen counts as the main one. On a screen 1000 wide starting at x = 0, a frame 400
  // wide gets x = 300.
  const Rect& main = screens.front();
  const Rect f = frame();
  origin_ = {main.origin.x + (main.size.width - f.size.width) / 2,
             main.origin.y + (main.size.height - f.size.height) / 2};
}

void ShellWindow::makeKeyAndOrderFront() {
  if (!shell_.alive()) return;
  Desktop& desktop = shell_.desktop();
  if (handle_ == 0) {
    WindowSpec params;
    params.title = title_;
    params.frame = frame();
    params.hasCloseButton = (styleMask_ & kWindowStyleClosable) != 0;
    // If opening fails, the handle stays 0 and the next call tries to open the window again.
    if (auto opened = desktop.openWindow(shell_.app, params)) handle_ = *opened;
  } else {
    // A closed window keeps its handle, so it is shown again as the same desktop window instead of
    // being opened anew.
    if (!visible_) desktop.setWindowVisible(handle_, true);
    desktop.world().orderFront(handle_);
  }
  visible_ = true;
  shell_.key = this;
}

void ShellWindow::close() {
  if (!visible_) return;
  // Must come before windowOrderedOut, whose search skips windows that are not visible; otherwise
  // this window could become key again.
  visible_ = false;
  if (shell_.alive() && handle_ != 0) shell_.desktop().setWindowVisible(handle_, false);
  shell_.windowOrderedOut(*this);
}

bool ShellWindow::isVisible() const {
  // The flag can stay set when the program ends without closing its windows, so the program's
  // state is checked too.
  return visible_ && shell_.alive();
}

bool ShellWindow::isKeyWindow() const {
  return shell_.key == this && isVisible();
}

}  // namespace vespane::desktop
