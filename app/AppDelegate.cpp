/*
 * Brings the program up and takes it down again. VespaneMain::run makes the delegate shared-owned,
 * gives the application a bare pointer to it and runs the application;
 * applicationDidFinishLaunching then wires rules, settings, status item, monitor and timer, in an
 * order that matters. Menu items and the timer come back by selector name through perform, which
 * looks the name up in kActions. The destructor clears the bare pointers, while the store's
 * listener and the timer hold the delegate weakly.
 */
#include <utility>

#include "app/VespaneApp.hpp"
#include "platform/Accessibility.hpp"
#include "platform/Bundle.hpp"
#include "platform/EventTaps.hpp"
#include "platform/UserDefaults.hpp"
#include "vespane/BuildInfo.hpp"

namespace vespane {

namespace {

// toggleEnabled and toggleKeyboard write these two keys as literals, so a key renamed here alone
// would lose the user's choice at the next launch.
constexpr const char* kEnabledKey = "enabled";
constexpr const char* kKeyboardEnabledKey = "keyboardEnabled";

// Monitoring is on unless the user turned it off: anything but a stored boolean means on.
bool storedEnabled(const UserDefaults& defaults) {
  std::optional<Value> stored = defaults.object(kEnabledKey);
  const bool* flag = stored ? stored->asBool() : nullptr;
  return flag ? *flag : true;
}

using Action = void (VespaneAppDelegate::*)();

struct ActionEntry {
  const char* selector;
  Action action;
};

// Every selector a menu item or the timer may send. Overloads need the cast to pick the one
// without arguments.
const ActionEntry kActions[] = {
    {"checkAccessibilityAuthorization", &VespaneAppDelegate::checkAccessibilityAuthorization},
    {"menuWillOpen", static_cast<Action>(&VespaneAppDelegate::menuWillOpen)},
    {"toggleEnabled", &VespaneAppDelegate::toggleEnabled},
    {"toggleKeyboard", &VespaneAppDelegate::toggleKeyboard},
    {"openExceptionsWindow", &VespaneAppDelegate::openExceptionsWindow},
    {"addCurrentApplication", &VespaneAppDelegate::addCurrentApplication},
    {"toggleLoginItem", &VespaneAppDelegate::toggleLoginItem},
    {"requestAccessibility", &VespaneAppDelegate::requestAccessibility},
    {"requestInputMonitoring", &VespaneAppDelegate::requestInputMonitoring},
    {"showAbout", &VespaneAppDelegate::showAbout},
    {"quitApp", &VespaneAppDelegate::quitApp},
};

}  // namespace

// The two permission answers taken here are the baseline for the timer's check, which acts on a
// change: a process launched with trust already granted compares true with true and does not
// relaunch itself. Callbacks wait for applicationDidFinishLaunching because weak_from_this is
// still empty during construction.
VespaneAppDelegate::VespaneAppDelegate(const System& system)
    : system_(system),
      texts_(std::make_shared<const L10n>(system.bundles->mainBundle())),
      monitor_(CloseMonitor::create(system)),
      store_(
          std::make_shared<RuleStore>(*system.defaults, *system.bundles,
                                      Logger(kVespaneBundleIdentifier, "RuleStore", *system.log))),
      updaterController_(system.softwareUpdate->makeStandardUpdaterController(true)),
      enabled_(storedEnabled(*system.defaults)),
      keyboardEnabled_(system.defaults->boolForKey(kKeyboardEnabledKey)),
      accessibilityWasTrusted_(system.accessibility->isProcessTrusted()),
      inputMonitoringWasGranted_(system.eventTaps->preflightListenEventAccess()) {}

VespaneAppDelegate::~VespaneAppDelegate() {
  // The status item, its menu and the application may outlive the delegate; none of them may
  // call back into it.
  if (authorizationTimer_) authorizationTimer_->invalidate();
  if (statusItem_ && statusItem_->menu()) {
    statusItem_->menu()->setDelegate(nullptr);
    statusItem_->menu()->removeAllItems();
  }
  // A different delegate installed in the meantime stays in place.
  if (system_.application && system_.application->delegate() == this) {
    system_.application->setDelegate(nullptr);
  }
  store_->onChange = nullptr;
}

void VespaneAppDelegate::applicationDidFinishLaunching() {
  system_.application->setActivationPolicy(ActivationPolicy::accessory);
  installEditMenu();
  // Hands over the rules already loaded; the listener below carries later changes. Both come
  // before start(), so monitoring begins with the user's exceptions known.
  monitor_->setRules(store_->rules());
  // Before the mouse tap starts and whatever `enabled` says: a stopped monitor only records it.
  monitor_->setKeyboardEnabled(keyboardEnabled_);

  // A strong capture would make a cycle, since the delegate owns the store and the store owns the
  // listener.
  std::weak_ptr<VespaneAppDelegate> weak = weak_from_this();
  store_->onChange = [weak](const RuleSet& rules) {
    if (auto self = weak.lock()) self->monitor_->setRules(rules);
  };

  statusItem_ = system_.statusBar->statusItem(kVariableStatusItemLength);
  std::shared_ptr<Bundle> mainBundle = system_.bundles->mainBundle();
  if (std::optional<Image> icon = mainBundle ? mainBundle->image("MenuBarIcon") : std::nullopt) {
    icon->isTemplate = true;
    icon->width = 24;
    icon->height = 24;
    statusItem_->button().setImage(*icon);
  }
  statusItem_->button().setToolTip(texts_->appName());
  auto menu = std::make_shared<Menu>();
  menu->setDelegate(this);
  statusItem_->setMenu(menu);

  if (enabled_) monitor_->start();
  // Comes after start(), so that the status line tells whether the listener really came up.
  refreshMenu();

  authorizationTimer_ = system_.runLoop->scheduleTimer(fromSeconds(1.0), true, [weak] {
    if (auto self = weak.lock()) self->perform("checkAccessibilityAuthorization");
  });
}

// Names are compared as text, so a selector written in menuLayout without an entry in kActions
// still compiles, and its menu item then does nothing.
void VespaneAppDelegate::perform(const std::string& selector) {
  for (const ActionEntry& entry : kActions) {
    if (selector == entry.selector) {
      (this->*entry.action)();
      return;
    }
  }
}

std::vector<std::string> VespaneAppDelegate::selectors() {
  std::vector<std::string> names;
  for (const ActionEntry& entry : kActions) names.emplace_back(entry.selector);
  return names;
}

std::shared_ptr<VespaneAppDelegate> VespaneMain::run(const System& system) {
  auto delegate = std::make_shared<VespaneAppDelegate>(system);
  system.application->setDelegate(delegate.get());
  // The local reference keeps the delegate alive during this call, as the application does not own
  // it.
  system.application->run();
  return delegate;
}

int VespaneMain::main(const System& system) {
  delegate_ = run(system);
  return 0;
}

}  // namespace vespane
