/*
 * Keeps the status menu, the stored settings and the monitor in step. refreshMenu rebuilds the
 * whole menu from one menuState snapshot, and the actions that change a setting end by calling it.
 * Opening the menu records the front application in lastActiveApplication_, which both the
 * add-current row and its action use afterwards.
 */
#include "app/VespaneApp.hpp"
#include "platform/Accessibility.hpp"
#include "platform/EventTaps.hpp"
#include "platform/LoginItem.hpp"
#include "platform/UserDefaults.hpp"

namespace vespane {

MenuState VespaneAppDelegate::menuState() const {
  MenuState state;
  // Asked afresh because accessibilityWasTrusted_ can lag until the next timer check. That field
  // must not be updated from here, or the check would miss the change and skip the relaunch.
  state.trusted = system_.accessibility->isProcessTrusted();
  state.enabled = enabled_;
  state.keyboardEnabled = keyboardEnabled_;
  state.monitorRunning = monitor_->isRunning();
  state.hasKeyboardTap = monitor_->hasKeyboardTap();
  state.inputMonitoringGranted = system_.eventTaps->preflightListenEventAccess();
  state.loginItemEnabled = system_.loginItem->status() == LoginItem::Status::enabled;
  if (lastActiveApplication_) {
    state.front = MenuState::FrontApplication{lastActiveApplication_->bundleIdentifier(),
                                              lastActiveApplication_->localizedName()};
  }
  state.rules = store_->rules();
  return state;
}

void VespaneAppDelegate::refreshMenu() {
  if (!statusItem_ || !statusItem_->menu()) return;
  Menu& menu = *statusItem_->menu();
  // No item survives a rebuild.
  menu.removeAllItems();
  for (const StatusMenuRow& row : menuLayout(menuState())) {
    if (row.separator) {
      menu.addItem(MenuItem::separatorItem());
      continue;
    }
    std::string title = menuRowTitle(row, *texts_);
    auto item = std::make_shared<MenuItem>(title, row.selector, "");
    if (!row.selector.empty()) item->setTarget(this);
    item->setState(row.on ? ControlState::on : ControlState::off);
    item->setEnabled(row.enabled);
    // Still clickable: the action explains why nothing can change without trust.
    if (row.grey) item->setAttributedTitle({title, Color::disabledControlTextColor});
    menu.addItem(std::move(item));
  }
}

void VespaneAppDelegate::menuWillOpen(Menu&) {
  menuWillOpen();
}

void VespaneAppDelegate::menuWillOpen() {
  // Captured once per opening, so the application named in the row is the one a click adds, even
  // if another has come to the front since.
  RunningApplicationRef front = system_.workspace->frontmostApplication();
  RunningApplicationRef own = system_.workspace->currentApplication();
  bool isOwn = front && own && front->isEqual(*own);
  lastActiveApplication_ = (front && !isOwn) ? front : nullptr;
  // Opening the menu retries a tap that failed.
  if (enabled_) {
    if (!monitor_->isRunning()) monitor_->start();
    if (keyboardEnabled_) monitor_->retryKeyboard();
  }
  // Last, so that the rows show how the retries above turned out.
  refreshMenu();
}

void VespaneAppDelegate::toggleEnabled() {
  if (!system_.accessibility->isProcessTrusted()) {
    showAccessibilityRequired();
    return;
  }
  enabled_ = !enabled_;
  // Saved before the monitor is touched: the setting records the user's wish, and if start() fails
  // it stays on while the status line reports the failure.
  system_.defaults->set("enabled", Value(enabled_));
  if (enabled_) {
    monitor_->start();
  } else {
    monitor_->stop();
  }
  refreshMenu();
}

void VespaneAppDelegate::toggleKeyboard() {
  if (!system_.accessibility->isProcessTrusted()) {
    showAccessibilityRequired();
    return;
  }
  keyboardEnabled_ = !keyboardEnabled_;
  system_.defaults->set("keyboardEnabled", Value(keyboardEnabled_));
  // Passed on even while monitoring is paused, so that the monitor has the current choice when it
  // starts again.
  monitor_->setKeyboardEnabled(keyboardEnabled_);
  refreshMenu();
}

void VespaneAppDelegate::addCurrentApplication() {
  // The row is disabled in both of these cases, but perform can also be called with the selector
  // directly.
  if (!lastActiveApplication_) return;
  std::optional<std::string> bundleID = lastActiveApplication_->bundleIdentifier();
  if (!bundleID) return;
  // The store's listener hands the new rules to the monitor; the menu shows the change the
  // next time it opens.
  store_->addApplication(*bundleID);
}

void VespaneAppDelegate::quitApp() {
  // Stops first because terminate() may end the process without returning, and then nothing after
  // it would run.
  monitor_->stop();
  system_.application->terminate();
}

}  // namespace vespane
