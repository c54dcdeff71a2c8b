#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/Happening.hpp"
#include "desktop/appkit/MenuRow.hpp"
#include "desktop/appkit/ViewInteraction.hpp"
#include "platform/Alert.hpp"
#include "platform/Application.hpp"
#include "platform/LoginItem.hpp"
#include "platform/OpenPanel.hpp"
#include "platform/StatusItem.hpp"
#include "platform/System.hpp"
#include "platform/View.hpp"
#include "platform/Window.hpp"

namespace vespane::desktop {

class World;
class ProgramAppKit;

// The updater keeps its automatic-check switch in the program's own defaults, under this key.
inline constexpr const char* kAutomaticChecksKey = "SUEnableAutomaticChecks";

// The AppKit side of the simulated desktop: the status bar, alerts, open panels, the program's
// windows, the login item and the updater, as the program's process sees them through its
// System, and the handles a person (or a scenario, or a test) acts through.
//
// World state (arranged answers, the login item, the updater switch) lives here across launches;
// each launch of the program gets its own services through attach(). Once that process has
// ended its services change nothing in the world and report nothing.
//
// Modal alerts and open panels never wait for input: each takes the next arranged answer, or
// its default when none is arranged (an alert: its last button; a panel: cancel), and records
// a happening saying which.
class AppKitWorld {
 public:
  explicit AppKitWorld(World& world);
  ~AppKitWorld();
  AppKitWorld(const AppKitWorld&) = delete;
  AppKitWorld& operator=(const AppKitWorld&) = delete;

  // Fills the AppKit pointers of `system`, the System of the program process `app` that has
  // just been launched. Its services stay valid for as long as this object lives.
  void attach(AppHandle app, System& system);

  // Answers for the next modal alerts and open panels, consumed in order.
  // `button` counts from 1; an answer past the alert's last button cannot be given, and the
  // alert is answered by its default instead.
  // An alert that a program window shows (the exceptions window's) is answered at once when it
  // is up, and as it appears when it comes later.
  void answerNextAlert(int button);
  // The next modal alert is dismissed with the Escape key, which AppKit gives to a button titled
  // Cancel; an alert without one stays up, and its default answers it. A window's alert that is
  // up goes, through its cancel button when it has one.
  void answerNextAlertWithEscape();
  // Escape or Return typed while the program is in front and one of its windows shows an alert:
  // Escape as answerNextAlertWithEscape, Return presses the alert's first button. Whether the
  // key answered one.
  bool keyToShownAlert(std::uint64_t modifierFlags, const std::string& character);
  // A person answers the modal alerts (the live window): an alert with no answer arranged stays
  // up, the program inside its modal loop (its timers wait), and `serve` is called again and
  // again until an answer is arranged; false from it stops waiting, and the alert takes its
  // default. An Escape arranged for an alert without a Cancel button leaves it up. Empty: no
  // one waits, as in a scenario.
  void letPersonAnswer(std::function<bool()> serve) { serve_ = std::move(serve); }
  bool personAnswers() const { return static_cast<bool>(serve_); }
  struct ModalAlert {
    std::string message;
    std::string informative;
    std::vector<std::string> buttons;
    std::optional<int> cancel;  // the button Escape presses, from 1
  };
  // The modal alert waiting for the person now; none when none is.
  std::optional<ModalAlert> waitingAlert() const;
  // A path, or none for cancel. A path the panel does not let be chosen (see OpenPanel's
  // settings) cancels the panel.
  void answerNextPanel(std::optional<std::string> path);

  // The login item's status, and a failure text for the next register or unregister only.
  void setLoginItem(LoginItem::Status status, std::optional<std::string> failNext = std::nullopt);
  LoginItem::Status loginItemStatus() const { return loginStatus_; }

  // The updater's automatic-check switch, changed as if from elsewhere. Before any launch it
  // is kept until the program's defaults exist.
  void setAutomaticUpdates(bool on);
  bool automaticUpdates() const;
  // How many times the program (every launch of it) rebuilt its status menu whole.
  std::uint64_t statusMenuRebuilds() const;
  // Whether the running program created an updater controller with its updater started.
  bool updaterStarted() const;

  // The running program's status item; null before it made one and after the process ended.
  const StatusItem* statusItem() const;
  // Its menu's rows as they are now (no menuWillOpen); empty without a menu.
  std::vector<MenuRow> statusMenuRows() const;
  // A click on the status item: the menu delegate's menuWillOpen, then the rows shown. None
  // when there is no status item with a menu.
  std::optional<std::vector<MenuRow>> openStatusMenu();
  enum class Choice { chosen, noMenu, noSuchRow, disabled };
  // Opens the menu (as a click does) and chooses the first row that `which` picks: its action
  // goes to its target. A disabled row cannot be chosen.
  Choice chooseStatusMenuRow(const std::function<bool(const MenuRow&)>& which);

  std::optional<ActivationPolicy> activationPolicy() const;
  std::vector<MenuRow> mainMenuRows() const;
  // A key equivalent typed while the program is in front: the action of the main-menu item it
  // matches (recorded as a chosen menu item, sent to the key window's first responder); none
  // when no item matches or the program is not in front.
  std::optional<std::string> performKeyEquivalent(std::uint64_t modifierFlags,
                                                  const std::string& character);
  // The program becomes the active application: it comes to the front and its
  // did-become-active notification is posted.
  void becomeActive();

  // The running program's windows, in order of creation; handle 0 until first shown.
  struct ProgramWindow {
    std::shared_ptr<vespane::Window> window;
    WindowHandle handle = 0;
  };
  std::vector<ProgramWindow> programWindows() const;
  // The program's key window. It stays the program's key window while another application is
  // in front; a closed window passes the part to the program's front-most shown one.
  std::shared_ptr<vespane::Window> keyWindow() const;
  // A click on a shown program window: the program comes to the front, the window becomes key.
  // False when the window is not shown.
  bool makeKey(const vespane::Window& window);
  // What the window's content draws now; none without a content view.
  std::optional<ViewNode> content(const vespane::Window& window) const;
  // The alert that window's content presents now, or null.
  std::shared_ptr<const ViewAlert> presentedAlert(const vespane::Window& window) const;
  // A click on the button (or checkbox) titled `title` in the key window's content.
  ClickResult clickInKeyWindow(const std::string& title, std::optional<int> row = std::nullopt);
  ClickResult toggleInKeyWindow(const std::string& title);

  // The end of a pass of the program's run loop, when AppKit draws its windows: an alert that a
  // shown window's content presents (SwiftUI's .alert) is recorded as shown when it appears,
  // like a modal alert but with no answer yet; while it stays, it is not shown again.
  void display();

  // For the services.
  World& world() { return world_; }
  // The process of the program now running; none when none is.
  std::optional<AppHandle> programApp() const;
  void activateProgram();
  ModalResponse runAlert(const Alert& alert);
  struct PanelAnswer {
    ModalResponse response = kModalResponseCancel;
    std::optional<std::string> url;
  };
  PanelAnswer runPanel(const OpenPanel& panel);
  std::optional<std::string> changeLoginItem(bool registering);
  // A happening of the program process `app` (none: no program is running).
  Happening happeningOf(Happening::Kind kind, std::optional<AppHandle> app) const;
  void record(Happening h);

 private:
  // The AppKit of the program process now running; null when none is.
  ProgramAppKit* current() const;
  ProgramAppKit* latest() const;
  // Serves the person until they answer the alert (see letPersonAnswer).
  void waitForPerson(ModalAlert alert);
  // Answers the alert a shown program window presents now; false when none is up.
  bool answerShownAlert(std::optional<int> button);

  World& world_;
  std::deque<std::optional<int>> alertAnswers_;  // buttons from 1; none: the Escape key
  std::function<bool()> serve_;
  std::vector<ModalAlert> waiting_;  // alerts run inside others' modal loops come last
  std::deque<std::optional<std::string>> panelAnswers_;
  LoginItem::Status loginStatus_ = LoginItem::Status::notRegistered;
  std::optional<std::string> loginFailure_;
  std::optional<bool> pendingAutomaticUpdates_;
  std::vector<std::unique_ptr<ProgramAppKit>> kits_;      // every launch; the last is current
  std::vector<std::weak_ptr<vespane::Window>> alerting_;  // presenting an alert at the last display
};

}  // namespace vespane::desktop
