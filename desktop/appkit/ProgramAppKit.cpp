/*
 * Provides one launch of the program with its AppKit services, small objects that share the state
 * held in one ProgramAppKit. fill() puts their pointers into the program's System; from then on
 * the program's calls arrive through them, and alerts, panels and login-item changes go on to the
 * AppKitWorld. The services can outlive the process, so those that act on the world ask alive()
 * first. Windows keep their own title, origin and visibility and pass changes to the world once
 * they have a handle there. Showing a window makes it key, and closing the key window hands that
 * part on.
 */
#include "desktop/appkit/ProgramAppKit.hpp"

#include <algorithm>

#include "desktop/World.hpp"

namespace vespane::desktop {

namespace {

// An alert without buttons counts as having one, so the result is not below
// kAlertFirstButtonReturn. With three buttons it is kAlertFirstButtonReturn + 2.
ModalResponse lastButton(const Alert& alert) {
  const auto count = static_cast<ModalResponse>(std::max<std::size_t>(1, alert.buttons().size()));
  return kAlertFirstButtonReturn + count - 1;
}

}  // namespace

class KitApplication : public Application {
 public:
  explicit KitApplication(ProgramAppKit& kit) : kit_(kit) {}
  ActivationPolicy activationPolicy() const override { return kit_.policy; }
  void setActivationPolicy(ActivationPolicy policy) override { kit_.policy = policy; }
  MenuRef mainMenu() const override { return kit_.mainMenu; }
  void setMainMenu(MenuRef menu) override { kit_.mainMenu = std::move(menu); }
  ApplicationDelegate* delegate() const override { return kit_.delegate; }
  void setDelegate(ApplicationDelegate* delegate) override { kit_.delegate = delegate; }
  // Returns as soon as the delegate's launch callback does; no event loop runs here.
  void run() override {
    if (kit_.alive() && kit_.delegate) kit_.delegate->applicationDidFinishLaunching();
  }
  void terminate() override {
    if (!kit_.alive()) return;
    // Cleared before the process ends, so code reached from endProcess finds no key window.
    kit_.key = nullptr;
    // This launch's own process, which need not be the newest (a relaunch starts another).
    kit_.world().processes().endProcess(kit_.app, false);
  }
  void activateIgnoringOtherApps() override { kit_.activate(); }
  bool isActive() const override { return kit_.isActive(); }

 private:
  ProgramAppKit& kit_;
};

class KitStatusBar : public StatusBar {
 public:
  explicit KitStatusBar(ProgramAppKit& kit) : kit_(kit) {}
  std::shared_ptr<StatusItem> statusItem(double length) override {
    auto item = std::make_shared<StatusItem>(length);
    // After the process has ended the caller still gets a usable item, but it is not kept as the
    // program's status item. While it runs, a newer item replaces the one kept before.
    if (kit_.alive()) kit_.statusItem = item;
    return item;
  }

 private:
  ProgramAppKit& kit_;
};

class KitAlert : public Alert {
 public:
  explicit KitAlert(ProgramAppKit& kit) : kit_(kit) {}
  ModalResponse runModal() override {
    // An ended process gets the default here, without going through runAlert, so no arranged
    // answer is used up.
    if (!kit_.alive()) return lastButton(*this);
    return kit_.kit.runAlert(*this);
  }

 private:
  ProgramAppKit& kit_;
};

class KitAlerts : public Alerts {
 public:
  explicit KitAlerts(ProgramAppKit& kit) : kit_(kit) {}
  std::unique_ptr<Alert> makeAlert() override { return std::make_unique<KitAlert>(kit_); }

 private:
  ProgramAppKit& kit_;
};

class KitOpenPanel : public OpenPanel {
 public:
  explicit KitOpenPanel(ProgramAppKit& kit) : kit_(kit) {}
  ModalResponse runModal() override {
    // A panel can be run more than once; without the reset, a run that ends early would still
    // report the previous choice.
    url_.reset();
    if (!kit_.alive()) return kModalResponseCancel;
    auto answer = kit_.kit.runPanel(*this);
    url_ = answer.url;
    return answer.response;
  }
  std::optional<std::string> url() const override { return url_; }

 private:
  ProgramAppKit& kit_;
  std::optional<std::string> url_;
};

class KitOpenPanels : public OpenPanels {
 public:
  explicit KitOpenPanels(ProgramAppKit& kit) : kit_(kit) {}
  std::unique_ptr<OpenPanel> makeOpenPanel() override {
    return std::make_unique<KitOpenPanel>(kit_);
  }

 private:
  ProgramAppKit& kit_;
};

class KitWindows : public vespane::Windows {
 public:
  explicit KitWindows(ProgramAppKit& kit) : kit_(kit) {}
  std::shared_ptr<vespane::Window> makeWindow(Rect contentRect, std::uint64_t styleMask,
                                              BackingStore, bool) override {
    auto window = std::make_shared<KitWindow>(kit_, contentRect, styleMask);
    // The list shares ownership, so a window stays known here even when the program drops its own
    // pointer to it.
    kit_.windows.push_back(window);
    return window;
  }

 private:
  ProgramAppKit& kit_;
};

class KitLoginItem : public LoginItem {
 public:
  explicit KitLoginItem(ProgramAppKit& kit) : kit_(kit) {}
  Status status() const override { return kit_.kit.loginItemStatus(); }
  std::optional<std::string> registerItem() override { return change(true); }
  std::optional<std::string> unregisterItem() override { return change(false); }

 private:
  std::optional<std::string> change(bool registering) {
    // No failure text is returned for an ended process, and the login item stays as it was.
    if (!kit_.alive()) return std::nullopt;
    return kit_.kit.changeLoginItem(registering);
  }
  ProgramAppKit& kit_;
};

// The switch lives in the program's defaults, as the update framework keeps it.
class KitUpdater : public Updater {
 public:
  explicit KitUpdater(ProgramAppKit& kit) : kit_(kit) {}
  bool automaticallyChecksForUpdates() const override {
    // Reading needs just the defaults, so it works after the process has ended, whereas the setter
    // then does nothing. Without defaults the switch reads as off.
    return kit_.defaults && kit_.defaults->boolForKey(kAutomaticChecksKey);
  }
  void setAutomaticallyChecksForUpdates(bool on) override {
    if (kit_.alive() && kit_.defaults) kit_.defaults->set(kAutomaticChecksKey, Value(on));
  }

 private:
  ProgramAppKit& kit_;
};

class KitUpdaterController : public UpdaterController {
 public:
  explicit KitUpdaterController(ProgramAppKit& kit) : kit_(kit), updater_(kit) {}
  // The stand-in downloads and runs nothing: the request is only recorded.
  void checkForUpdates() override {
    if (kit_.alive()) kit_.record(Happening::Kind::updateCheck);
  }
  Updater& updater() override { return updater_; }

 private:
  ProgramAppKit& kit_;
  KitUpdater updater_;
};

class KitSoftwareUpdate : public SoftwareUpdate {
 public:
  explicit KitSoftwareUpdate(ProgramAppKit& kit) : kit_(kit) {}
  std::shared_ptr<UpdaterController> makeStandardUpdaterController(bool startingUpdater) override {
    // The flag is set once and stays: a later controller made with startingUpdater false does not
    // clear it.
    if (startingUpdater && kit_.alive()) kit_.updaterStarted = true;
    return std::make_shared<KitUpdaterController>(kit_);
  }

 private:
  ProgramAppKit& kit_;
};

// Tokens count up from 1 and are not reused, so removing an old token twice cannot hit a newer
// observer. The map is ordered by token, which makes delivery follow the order of registration.
NotificationCenter::ObserverToken KitNotifications::addObserver(const std::string& name,
                                                                std::function<void()> callback) {
  const ObserverToken token = next_++;
  observers_.emplace(token, std::make_pair(name, std::move(callback)));
  return token;
}

void KitNotifications::removeObserver(ObserverToken token) {
  observers_.erase(token);
}

// Callbacks may add or remove observers, so the matching tokens are gathered first and each is
// looked up again before its call. An observer added during the post waits for the next one.
void KitNotifications::post(const std::string& name) {
  if (!kit_.alive()) return;
  std::vector<ObserverToken> matching;
  for (const auto& [token, entry] : observers_) {
    if (entry.first == name) matching.push_back(token);
  }
  for (ObserverToken token : matching) {
    auto it = observers_.find(token);
    if (it == observers_.end()) continue;  // removed by an earlier callback
    // Copied, because a callback that removes its own observer would otherwise destroy the
    // function while it runs.
    auto callback = it->second.second;
    if (callback) callback();
  }
}

// The services get a reference to this object while it is still being built, and their
// constructors merely store it. The object must therefore stay at one address for as long as they
// are used.
ProgramAppKit::ProgramAppKit(AppKitWorld& kit, AppHandle app, UserDefaults* defaults)
    : kit(kit),
      app(app),
      defaults(defaults),
      notifications(std::make_unique<KitNotifications>(*this)),
      application(std::make_unique<KitApplication>(*this)),
      statusBar(std::make_unique<KitStatusBar>(*this)),
      alerts(std::make_unique<KitAlerts>(*this)),
      openPanels(std::make_unique<KitOpenPanels>(*this)),
      windowFactory(std::make_unique<KitWindows>(*this)),
      loginItem(std::make_unique<KitLoginItem>(*this)),
      softwareUpdate(std::make_unique<KitSoftwareUpdate>(*this)) {}

ProgramAppKit::~ProgramAppKit() {
  // The windows' contents go first, while every service they may call still exists.
  key = nullptr;
  // key is a plain pointer into this list, so it is cleared before the windows are released.
  windows.clear();
  statusItem.reset();
  mainMenu.reset();
}

// The System borrows these pointers; ownership stays here, so this object must outlive their use.
void ProgramAppKit::fill(System& system) {
  system.application = application.get();
  system.statusBar = statusBar.get();
  system.alerts = alerts.get();
  system.openPanels = openPanels.get();
  system.windows = windowFactory.get();
  system.loginItem = loginItem.get();
  system.softwareUpdate = softwareUpdate.get();
  system.notifications = notifications.get();
}

// Looked up in the process table at each call, so there is no flag to keep in step when a process
// ends by another route.
bool ProgramAppKit::alive() const {
  return kit.world().processes().process(app) != nullptr;
}

bool ProgramAppKit::isActive() {
  return alive() && world().processes().frontmost() == app;
}

void ProgramAppKit::activate() {
  if (!alive()) return;
  // Read before activateProgram brings the program to the front; afterwards the answer would be
  // true in either case. Activating a program already in front records programActivated but posts
  // no notification.
  const bool wasActive = isActive();
  kit.activateProgram();
  record(Happening::Kind::programActivated);
  if (!wasActive) postDidBecomeActive();
}

void ProgramAppKit::postDidBecomeActive() {
  if (!alive()) return;
  // Recorded before the observers run, so whatever they record comes after it.
  record(Happening::Kind::becameActive);
  notifications->post(kApplicationDidBecomeActiveNotification);
}

KitWindow* ProgramAppKit::windowWithHandle(WindowHandle handle) {
  for (auto& w : windows) {
    // Handle 0 belongs to windows not yet shown, so asking for 0 finds none of them.
    if (handle != 0 && w->handle() == handle) return w.get();
  }
  return nullptr;
}

// Matches by address, which gives the KitWindow behind a platform reference without a cast. A
// window from another launch gives null.
KitWindow* ProgramAppKit::windowFor(const vespane::Window& window) {
  for (auto& w : windows) {
    if (w.get() == &window) return w.get();
  }
  return nullptr;
}

void ProgramAppKit::windowOrderedOut(const KitWindow& window) {
  if (key != &window) return;
  // Cleared before the alive check, so an ended process is not left with a key window. The closing
  // window has already marked itself invisible and cannot be picked again below.
  key = nullptr;
  if (!alive()) return;
  for (WindowHandle h : world().windows().windowsOf(app)) {
    KitWindow* w = windowWithHandle(h);
    if (w && w->isVisible()) {
      key = w;
      return;
    }
  }
}

void ProgramAppKit::record(Happening::Kind kind) {
  Happening h;
  h.kind = kind;
  h.app = app;
  const SimProcess* process = world().processes().process(app);
  // The pid is 0 when the process is already gone.
  h.pid = process ? process->pid() : 0;
  kit.record(std::move(h));
}

// The program's windows.

KitWindow::KitWindow(ProgramAppKit& kit, Rect contentRect, std::uint64_t styleMask)
    : kit_(kit), origin_(contentRect.origin), size_(contentRect.size), styleMask_(styleMask) {}

// The stored or world origin is the frame's, so the title bar height is added to y: a frame at y
// 100 has its content at y 128. The size is the window's own in both cases.
Rect KitWindow::contentRect() const {
  // Once in the world it is where the person dragged it.
  const SimWindow* shown =
      handle_ != 0 && kit_.alive() ? kit_.world().windows().window(handle_) : nullptr;
  const Point origin = shown ? shown->frame.origin : origin_;
  return {{origin.x, origin.y + kTitleBarHeight}, size_};
}

// Before the first showing the title is just stored, and makeKeyAndOrderFront passes it on when it
// opens the window.
void KitWindow::setTitle(std::string title) {
  title_ = std::move(title);
  if (handle_ == 0 || !kit_.alive()) return;
  kit_.world().windows().setTitle(handle_, title_);
}

void KitWindow::center() {
  // Placement is taken when the window first enters the world; the program centres before.
  const auto screens = kit_.world().spaces().screenFrames();
  if (screens.empty()) return;
  const Rect& main = screens.front();
  const Rect f = frame();
  // Centres the whole frame, title bar included, on the first screen. On a 1440 by 900 screen at
  // the origin, content of 400 by 272 makes a frame of 400 by 300, placed at (520, 300).
  origin_ = {main.origin.x + (main.size.width - f.size.width) / 2,
             main.origin.y + (main.size.height - f.size.height) / 2};
}

void KitWindow::makeKeyAndOrderFront() {
  if (!kit_.alive()) return;
  World& world = kit_.world();
  // The first showing opens the window in the world with the title and frame as they are now.
  // Later showings reuse the handle, so a closed window comes back as the same one.
  if (handle_ == 0) {
    WindowParams params;
    params.title = title_;
    params.frame = frame();
    params.hasCloseButton = (styleMask_ & kWindowStyleClosable) != 0;
    params.minimizable = (styleMask_ & kWindowStyleMiniaturizable) != 0;
    params.zoomable = (styleMask_ & kWindowStyleResizable) != 0;
    // An application's own window: it neither activates the program nor joins the cascade.
    if (auto opened = world.windows().openWindow(kit_.app, params, Opening::byApplication))
      handle_ = *opened;
  } else {
    if (!visible_) world.windows().setVisible(handle_, true);
    world.windows().orderFront(handle_);
  }
  visible_ = true;
  // Key is set without activating the program, so the window can be key while another application
  // is in front.
  kit_.key = this;
}

void KitWindow::close() {
  if (!visible_) return;
  // Must come before windowOrderedOut, which looks for a window that is still visible. It also
  // makes a second close do nothing.
  visible_ = false;
  if (kit_.alive() && handle_ != 0) kit_.world().windows().setVisible(handle_, false);
  kit_.windowOrderedOut(*this);
}

bool KitWindow::isVisible() const {
  // The flag stays set when the process ends, so alive() has to be asked as well.
  return visible_ && kit_.alive();
}

bool KitWindow::isKeyWindow() const {
  return kit_.key == this && isVisible();
}

}  // namespace vespane::desktop
