#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/MenuLayout.hpp"
#include "l10n/L10n.hpp"
#include "monitor/CloseMonitor.hpp"
#include "platform/Application.hpp"
#include "platform/Menu.hpp"
#include "platform/RunLoop.hpp"
#include "platform/StatusItem.hpp"
#include "platform/System.hpp"
#include "platform/Updater.hpp"
#include "platform/Window.hpp"
#include "platform/Workspace.hpp"
#include "rules/RuleStore.hpp"

namespace vespane {

class ExceptionsView;
class AboutView;

// System Settings panes the program sends the user to.
inline constexpr const char* kAccessibilitySettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
inline constexpr const char* kInputMonitoringSettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent";

// The program's one application delegate: it owns the close monitor, the rule store, the
// updater controller, the status item and the two windows, and lives for the whole process.
// It is shared-owned so that callbacks that may outlive it (the store's change listener, the
// relaunch completion, the permission timer) can hold it weakly. Main thread only, except that
// the relaunch completion may arrive on any thread (it only posts to the main queue).
class VespaneAppDelegate : public ApplicationDelegate,
                           public MenuDelegate,
                           public ActionTarget,
                           public std::enable_shared_from_this<VespaneAppDelegate> {
 public:
  // Every service of `system` must outlive the delegate.
  explicit VespaneAppDelegate(const System& system);
  ~VespaneAppDelegate() override;
  VespaneAppDelegate(const VespaneAppDelegate&) = delete;
  VespaneAppDelegate& operator=(const VespaneAppDelegate&) = delete;

  // ApplicationDelegate. Requires the delegate to be shared-owned already.
  void applicationDidFinishLaunching() override;
  // MenuDelegate; the menu itself is not used.
  void menuWillOpen(Menu& menu) override;
  // The one dispatch table of menu and timer actions. An unknown selector does nothing.
  void perform(const std::string& selector) override;
  // The selector names the table answers to.
  static std::vector<std::string> selectors();

  // Actions, reached by selector name.
  void checkAccessibilityAuthorization();
  void menuWillOpen();
  void toggleEnabled();
  void toggleKeyboard();
  void openExceptionsWindow();
  void addCurrentApplication();
  void toggleLoginItem();
  void requestAccessibility();
  void requestInputMonitoring();
  void showAbout();
  void quitApp();

  // What a menu rebuild would read now (permissions are queried afresh).
  MenuState menuState() const;

  // Read access for whoever watches the program (the scenario runner, the shell, tests).
  const std::shared_ptr<CloseMonitor>& monitor() const { return monitor_; }
  RuleStore& store() const { return *store_; }
  const std::shared_ptr<UpdaterController>& updaterController() const { return updaterController_; }
  const std::shared_ptr<StatusItem>& statusItem() const { return statusItem_; }
  const std::shared_ptr<Window>& exceptionsWindow() const { return exceptionsWindow_; }
  const std::shared_ptr<Window>& aboutWindow() const { return aboutWindow_; }
  // The windows' contents; null until the window has been opened once.
  ExceptionsView* exceptionsView() const;
  AboutView* aboutView() const;
  const RunningApplicationRef& lastActiveApplication() const { return lastActiveApplication_; }
  bool enabled() const { return enabled_; }
  bool keyboardEnabled() const { return keyboardEnabled_; }
  bool accessibilityWasTrusted() const { return accessibilityWasTrusted_; }
  bool inputMonitoringWasGranted() const { return inputMonitoringWasGranted_; }
  const std::shared_ptr<Timer>& authorizationTimer() const { return authorizationTimer_; }
  bool restartInProgress() const { return restartInProgress_; }
  const L10n& texts() const { return *texts_; }

 private:
  void refreshMenu();
  void installEditMenu();
  void showAccessibilityRequired();
  void restartAfterPermissionGrant();
  // The relaunch completion's work, on the main thread.
  void finishRelaunch(const RunningApplicationRef& launched);
  // The window in `field`, created with `make` the first time, made key and brought to the
  // front; then the whole program comes to the front.
  void showWindow(std::shared_ptr<Window>& field, Rect contentRect, std::uint64_t styleMask,
                  const std::string& title, std::shared_ptr<View> (VespaneAppDelegate::*make)());
  std::shared_ptr<View> makeExceptionsView();
  std::shared_ptr<View> makeAboutView();

  System system_;
  std::shared_ptr<const L10n> texts_;

  std::shared_ptr<CloseMonitor> monitor_;
  std::shared_ptr<RuleStore> store_;
  std::shared_ptr<UpdaterController> updaterController_;
  std::shared_ptr<StatusItem> statusItem_;
  std::shared_ptr<Window> exceptionsWindow_;
  std::shared_ptr<Window> aboutWindow_;
  RunningApplicationRef lastActiveApplication_;
  bool enabled_ = true;
  bool keyboardEnabled_ = false;
  bool accessibilityWasTrusted_ = false;
  bool inputMonitoringWasGranted_ = false;
  std::shared_ptr<Timer> authorizationTimer_;
  bool restartInProgress_ = false;
};

// The entry point.
class VespaneMain {
 public:
  // Starts the program in the process whose services `system` holds: constructs the delegate,
  // installs it as the application's delegate and lets the application finish launching. The
  // world's scheduler is the event loop, driven by the caller; the application holds its
  // delegate without owning it, so the caller keeps the returned reference while it runs.
  static std::shared_ptr<VespaneAppDelegate> run(const System& system);

  // The entry as a process has it: takes the shared application, constructs the delegate, runs
  // the event loop and returns 0 should the loop ever return. This object keeps the delegate
  // for as long as it lives.
  int main(const System& system);
  const std::shared_ptr<VespaneAppDelegate>& delegate() const { return delegate_; }

 private:
  std::shared_ptr<VespaneAppDelegate> delegate_;
};

}  // namespace vespane
