/*
 * Plays the AppKit side of the program that runs in the simulated world: its menus, windows'
 * alerts, modal alerts, open panels and login item. Each attach adds a ProgramAppKit to kits_, and
 * later calls work on the newest one, in general while it is alive. A person's answers wait in
 * alertAnswers_ and panelAnswers_ and are used up from the front by runAlert, runPanel and
 * display. When no answer is ready, runAlert can block in waitForPerson, which keeps calling
 * serve_ until one arrives. Alerts, panels, menu choices and login item changes are recorded in
 * the world's journal.
 */
#include "desktop/appkit/AppKitWorld.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "desktop/ProgramProcess.hpp"
#include "desktop/World.hpp"
#include "desktop/appkit/ProgramAppKit.hpp"

namespace vespane::desktop {

namespace {

// The size test keeps the root: "/" stays "/", while "/Tools//" becomes "/Tools".
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Looks at the name alone, not the disk, and ignores case, so "Tool.APP" counts as a bundle.
bool isApplicationBundlePath(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  std::string lower;
  // std::tolower is undefined for negative values other than EOF, hence the cast for bytes above
  // 127.
  for (char c : ext) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == ".app";
}

// What the panel lets a person pick. An application bundle is a package: it counts as a file.
bool choosable(const OpenPanel& panel, const std::string& path) {
  const bool bundle = isApplicationBundlePath(path);
  const bool onlyBundles =
      std::find(panel.allowedContentTypes.begin(), panel.allowedContentTypes.end(),
                ContentType::applicationBundle) != panel.allowedContentTypes.end();
  if (onlyBundles && !bundle) return false;
  // With an error_code, is_directory returns false instead of throwing, so a path that can't be
  // examined is judged by canChooseFiles.
  std::error_code ec;
  const bool directory = !bundle && std::filesystem::is_directory(path, ec);
  return directory ? panel.canChooseDirectories : panel.canChooseFiles;
}

// Gives the settings as text for the journal. A panel for bundles that takes one file yields
// "types=application-bundle", "directories=no", "files=yes", "multiple=no"; an empty type list
// reads "types=any".
std::vector<std::string> panelSettings(const OpenPanel& panel) {
  std::string types;
  for (ContentType t : panel.allowedContentTypes) {
    if (!types.empty()) types += ",";
    if (t == ContentType::applicationBundle) types += "application-bundle";
  }
  auto yesNo = [](bool b) { return std::string(b ? "yes" : "no"); };
  return {"types=" + (types.empty() ? std::string("any") : types),
          "directories=" + yesNo(panel.canChooseDirectories),
          "files=" + yesNo(panel.canChooseFiles),
          "multiple=" + yesNo(panel.allowsMultipleSelection)};
}

// The button that the Escape key presses: NSAlert gives Escape to a button titled Cancel, in
// English or in the language AppKit speaks (the languages the program ships: English and
// Simplified Chinese). From 1; none when no button has that title.
std::optional<int> cancelButton(const std::vector<std::string>& buttons) {
  // The first match wins, and the result counts from 1: for "Delete", "Cancel" it is 2.
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i] == "Cancel" || buttons[i] == "取消") return static_cast<int>(i + 1);
  }
  return std::nullopt;
}

}  // namespace

AppKitWorld::AppKitWorld(World& world) : world_(world) {}

// Defined here, where ProgramAppKit is a complete type, because destroying the unique_ptrs in
// kits_ needs that.
AppKitWorld::~AppKitWorld() = default;

std::optional<AppHandle> AppKitWorld::programApp() const {
  const ProgramProcess* program = world_.currentProgram();
  if (!program) return std::nullopt;
  return program->app();
}

void AppKitWorld::activateProgram() {
  if (auto app = programApp()) world_.processes().activate(*app, false);
}

void AppKitWorld::attach(AppHandle app, System& system) {
  // A choice made before there were defaults to hold it is written now, ahead of the kit's
  // creation, so the program finds it from the start. Without defaults it stays pending for a
  // later attach.
  if (pendingAutomaticUpdates_ && system.defaults) {
    system.defaults->set(kAutomaticChecksKey, Value(*pendingAutomaticUpdates_));
    pendingAutomaticUpdates_.reset();
  }
  kits_.push_back(std::make_unique<ProgramAppKit>(*this, app, system.defaults));
  // The handlers below capture this raw pointer. It stays good when kits_ grows, since the vector
  // moves the unique_ptrs and not the kits themselves.
  ProgramAppKit* kit = kits_.back().get();
  kit->fill(system);
  // A close request (its close button, Cmd-W) only orders the window out.
  world_.processes().setCloseHandler(app, [kit](WindowHandle handle) {
    if (KitWindow* w = kit->windowWithHandle(handle)) w->close();
  });
  // Command-W reaches a window of the program only through a Close item of its main menu.
  world_.processes().setCloseItemQuery(app, [kit] {
    // The action is checked as well as the key: an item that uses Command-W for something else
    // does not count as a Close item.
    if (!kit->mainMenu) return false;
    auto item = itemForKeyEquivalent(*kit->mainMenu, kModifierCommand, "w");
    return item && (*item)->action() == "performClose:";
  });
}

// The newest kit whether or not its program still runs; current() adds the check that it is alive.
ProgramAppKit* AppKitWorld::latest() const {
  return kits_.empty() ? nullptr : kits_.back().get();
}

// Null once the newest kit is no longer alive; an older kit is never used in its place.
ProgramAppKit* AppKitWorld::current() const {
  ProgramAppKit* kit = latest();
  return kit && kit->alive() ? kit : nullptr;
}

// With a modal alert waiting, the answer goes straight to the queue that waitForPerson watches.
// Otherwise a window's visible alert takes it at once, and if there is none it is kept for the
// next alert.
void AppKitWorld::answerNextAlert(int button) {
  // A modal alert waiting for the person comes before a window's.
  if (!waiting_.empty() || !answerShownAlert(button)) alertAnswers_.push_back(button);
}

// An empty optional in the queue stands for Escape, as distinct from a button number.
void AppKitWorld::answerNextAlertWithEscape() {
  if (!waiting_.empty() || !answerShownAlert(std::nullopt)) alertAnswers_.push_back(std::nullopt);
}

// Returns true when an alert took the key, so the caller can tell whether it was used.
bool AppKitWorld::keyToShownAlert(std::uint64_t modifierFlags, const std::string& character) {
  ProgramAppKit* kit = current();
  if (!kit || !kit->isActive()) return false;
  // Caps lock and fn leave Escape and Return what they are; other modifiers do not.
  if (modifierFlags & (kModifierCommand | kModifierShift | kModifierControl | kModifierOption))
    return false;
  if (character == "\x1b") return answerShownAlert(std::nullopt);
  // Return presses the first button, whatever its title.
  if (character == "\r") return answerShownAlert(1);
  return false;
}

// Answers the alert of the first visible window that has one; an empty button means Escape. A
// number out of range, or Escape without a cancel button, runs no button action, but the alert is
// still dismissed and the result is true.
bool AppKitWorld::answerShownAlert(std::optional<int> button) {
  ProgramAppKit* kit = current();
  if (!kit) return false;
  for (const auto& window : kit->windows) {
    if (!window->isVisible()) continue;
    const auto alert = presentedAlert(*window);
    if (!alert) continue;
    // Copies: the actions change the view that owns the tree's closures.
    std::function<void()> action;
    if (button) {
      if (*button >= 1 && static_cast<std::size_t>(*button) <= alert->buttons.size())
        action = alert->buttons[static_cast<std::size_t>(*button) - 1].action;
    } else {
      for (const auto& b : alert->buttons)
        if (b.isCancel) action = b.action;
    }
    // Copied before the action runs, since the action may change the view and with it the alert.
    auto dismiss = alert->onDismiss;
    if (action) action();
    if (dismiss) dismiss();
    return true;
  }
  return false;
}

// An empty path arranges a cancelled panel.
void AppKitWorld::answerNextPanel(std::optional<std::string> path) {
  panelAnswers_.push_back(std::move(path));
}

// The failure is kept for one change only: changeLoginItem uses it up.
void AppKitWorld::setLoginItem(LoginItem::Status status, std::optional<std::string> failNext) {
  loginStatus_ = status;
  loginFailure_ = std::move(failNext);
}

// Goes through latest(), not current(), so the setting still reaches the defaults after the
// program has ended. With no defaults yet, it waits for attach.
void AppKitWorld::setAutomaticUpdates(bool on) {
  ProgramAppKit* kit = latest();
  if (kit && kit->defaults) {
    kit->defaults->set(kAutomaticChecksKey, Value(on));
  } else {
    pendingAutomaticUpdates_ = on;
  }
}

bool AppKitWorld::automaticUpdates() const {
  ProgramAppKit* kit = latest();
  if (kit && kit->defaults) return kit->defaults->boolForKey(kAutomaticChecksKey);
  return pendingAutomaticUpdates_.value_or(false);
}

bool AppKitWorld::updaterStarted() const {
  ProgramAppKit* kit = current();
  return kit && kit->updaterStarted;
}

// Adds up all kits, ended ones included, so starting the program again does not set the count back
// to zero.
std::uint64_t AppKitWorld::statusMenuRebuilds() const {
  std::uint64_t count = 0;
  for (const auto& kit : kits_) {
    if (kit->statusItem && kit->statusItem->menu())
      count += kit->statusItem->menu()->removeAllCount();
  }
  return count;
}

const StatusItem* AppKitWorld::statusItem() const {
  ProgramAppKit* kit = current();
  return kit ? kit->statusItem.get() : nullptr;
}

std::vector<MenuRow> AppKitWorld::statusMenuRows() const {
  const StatusItem* item = statusItem();
  if (!item || !item->menu()) return {};
  return menuRows(*item->menu());
}

std::optional<std::vector<MenuRow>> AppKitWorld::openStatusMenu() {
  ProgramAppKit* kit = current();
  if (!kit || !kit->statusItem || !kit->statusItem->menu()) return std::nullopt;
  MenuRef menu = kit->statusItem->menu();
  // The delegate is program code that may refill the menu or end the program. That is why alive()
  // is asked again afterwards and the rows are read last.
  if (MenuDelegate* delegate = menu->delegate()) delegate->menuWillOpen(*menu);
  if (!kit->alive()) return std::nullopt;
  kit->record(Happening::Kind::statusMenuOpened);
  return menuRows(*menu);
}

// Opens the menu first, so that `which` sees the rows as the delegate left them. The first
// matching row decides: if it is disabled, no later match is tried.
AppKitWorld::Choice AppKitWorld::chooseStatusMenuRow(
    const std::function<bool(const MenuRow&)>& which) {
  if (!openStatusMenu()) return Choice::noMenu;
  ProgramAppKit* kit = current();
  MenuRef menu = kit->statusItem->menu();
  // Copies: the action may rebuild the menu while it runs.
  const std::vector<MenuItemRef> items = menu->items();
  // Rows and items run in parallel: rows[i] describes items[i], so both must come from the same
  // state of the menu.
  const std::vector<MenuRow> rows = menuRows(*menu);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].separator || !which(rows[i])) continue;
    if (!rows[i].enabled) return Choice::disabled;
    Happening h = happeningOf(Happening::Kind::menuItemChosen, kit->app);
    h.text = rows[i].title;
    h.detail = rows[i].action;
    // Recorded before the action runs, so that whatever the action itself records comes after the
    // choice.
    record(std::move(h));
    items[i]->performAction();
    return Choice::chosen;
  }
  return Choice::noSuchRow;
}

std::optional<ActivationPolicy> AppKitWorld::activationPolicy() const {
  ProgramAppKit* kit = current();
  if (!kit) return std::nullopt;
  return kit->policy;
}

std::vector<MenuRow> AppKitWorld::mainMenuRows() const {
  ProgramAppKit* kit = current();
  if (!kit || !kit->mainMenu) return {};
  return menuRows(*kit->mainMenu);
}

// Returns the action of the chosen item, or nothing when the program is not active or no item has
// that key.
std::optional<std::string> AppKitWorld::performKeyEquivalent(std::uint64_t modifierFlags,
                                                             const std::string& character) {
  ProgramAppKit* kit = current();
  if (!kit || !kit->mainMenu || !kit->isActive()) return std::nullopt;
  auto item = itemForKeyEquivalent(*kit->mainMenu, modifierFlags, character);
  if (!item) return std::nullopt;
  Happening h = happeningOf(Happening::Kind::menuItemChosen, kit->app);
  h.text = (*item)->title();
  h.detail = (*item)->action();
  record(std::move(h));
  // Without a target the action goes to the first responder of the key window, which the
  // program's views do not implement: nothing more happens.
  (*item)->performAction();
  return (*item)->action();
}

void AppKitWorld::becomeActive() {
  ProgramAppKit* kit = current();
  if (!kit) return;
  activateProgram();
  // Posted even if the program was active already, unlike in makeKey, which posts only on a
  // change.
  kit->postDidBecomeActive();
}

std::vector<AppKitWorld::ProgramWindow> AppKitWorld::programWindows() const {
  std::vector<ProgramWindow> result;
  ProgramAppKit* kit = current();
  if (!kit) return result;
  for (const auto& w : kit->windows) result.push_back({w, w->handle()});
  return result;
}

// Finds the shared_ptr that matches the raw key pointer. Only addresses are compared, so a key
// that is no longer among the windows gives null without being dereferenced.
std::shared_ptr<vespane::Window> AppKitWorld::keyWindow() const {
  ProgramAppKit* kit = current();
  if (!kit || !kit->key) return nullptr;
  for (const auto& w : kit->windows) {
    if (w.get() == kit->key) return w;
  }
  return nullptr;
}

bool AppKitWorld::makeKey(const vespane::Window& window) {
  ProgramAppKit* kit = current();
  if (!kit) return false;
  KitWindow* w = kit->windowFor(window);
  if (!w || !w->isVisible()) return false;
  // Must be read before the focus call, which can itself make the program active. The key window
  // is then set before the notification, so observers already see the new one.
  const bool wasActive = kit->isActive();
  world_.windows().focus(w->handle());
  kit->key = w;
  if (!wasActive) kit->postDidBecomeActive();
  return true;
}

std::optional<ViewNode> AppKitWorld::content(const vespane::Window& window) const {
  auto view = window.contentView();
  if (!view) return std::nullopt;
  return view->body();
}

std::shared_ptr<const ViewAlert> AppKitWorld::presentedAlert(const vespane::Window& window) const {
  auto view = window.contentView();
  return view ? view->presentedAlert() : nullptr;
}

// The view's body is asked for anew at each click, so the search runs on what the view shows now.
ClickResult AppKitWorld::clickInKeyWindow(const std::string& title, std::optional<int> row) {
  auto window = keyWindow();
  if (!window) return ClickResult::noWindow;
  auto tree = content(*window);
  if (!tree) return ClickResult::notFound;
  return clickButton(*tree, title, row);
}

ClickResult AppKitWorld::toggleInKeyWindow(const std::string& title) {
  auto window = keyWindow();
  if (!window) return ClickResult::noWindow;
  auto tree = content(*window);
  if (!tree) return ClickResult::notFound;
  return toggleCheckbox(*tree, title);
}

// Compares the alerts now visible with those of the previous call in alerting_, so an alert that
// stays up is recorded once.
void AppKitWorld::display() {
  std::vector<std::weak_ptr<vespane::Window>> alerting;
  bool answerAsItAppears = false;
  ProgramAppKit* kit = current();
  if (!kit) {
    alerting_.clear();
    return;
  }
  for (const auto& window : kit->windows) {
    if (!window->isVisible()) continue;
    const auto alert = presentedAlert(*window);
    if (!alert) continue;
    alerting.push_back(window);
    // Two pointers are the same window when neither owner comes before the other. This works
    // without locking, and an expired entry can't match a new window, as it still holds its own
    // control block.
    bool wasShown = false;
    for (const auto& before : alerting_)
      if (!before.owner_before(window) && !window.owner_before(before)) wasShown = true;
    if (wasShown) continue;
    Happening h = happeningOf(Happening::Kind::alertShown, programApp());
    h.text = alert->title;
    h.detail = alert->message;
    for (const auto& button : alert->buttons) h.items.push_back(button.title);
    record(std::move(h));
    // Only noted here: answering runs program actions, which could change kit->windows while this
    // loop walks over it.
    if (!alertAnswers_.empty()) answerAsItAppears = true;
  }
  alerting_ = std::move(alerting);
  if (answerAsItAppears) {
    // An answer arranged before the alert came answers it now, and is used up by it.
    const std::optional<int> arranged = alertAnswers_.front();
    // Removed before the actions run, so a modal alert that an action opens takes the next answer
    // and not this one again.
    alertAnswers_.pop_front();
    answerShownAlert(arranged);
    // The answer may have closed an alert or a window, so the list is built again from what is
    // visible now.
    alerting_.clear();
    for (const auto& window : kit->windows) {
      if (window->isVisible() && presentedAlert(*window)) alerting_.push_back(window);
    }
  }
}

std::optional<AppKitWorld::ModalAlert> AppKitWorld::waitingAlert() const {
  if (waiting_.empty()) return std::nullopt;
  // The last one is the innermost: serving while an alert waits can lead to another alert on top
  // of it.
  return waiting_.back();
}

// Blocks until the front of alertAnswers_ can answer this alert, and leaves that answer there for
// runAlert to take. The owner's timers are paused meanwhile; owner 0 means there is no process to
// pause.
void AppKitWorld::waitForPerson(ModalAlert alert) {
  const SimProcess* process = programApp() ? world_.processes().process(*programApp()) : nullptr;
  const host::Scheduler::Owner owner = process ? process->owner : 0;
  if (owner) world_.scheduler().pauseTimers(owner);
  // Read now, because the next line moves the alert away.
  const bool escapes = alert.cancel.has_value();
  waiting_.push_back(std::move(alert));
  for (;;) {
    if (!alertAnswers_.empty()) {
      // Any button number ends the wait, even one out of range, which runAlert then treats as no
      // choice. Escape ends it only if there is a cancel button.
      if (alertAnswers_.front() || escapes) break;
      alertAnswers_.pop_front();  // Escape, with no button to take it: the alert stays up
      continue;
    }
    // When serve_ returns false the wait ends without an answer, and runAlert falls back to its
    // default.
    if (!serve_()) break;
  }
  waiting_.pop_back();
  if (owner) world_.scheduler().resumeTimers(owner);
}

ModalResponse AppKitWorld::runAlert(const Alert& alert) {
  std::vector<std::string> buttons = alert.buttons();
  if (buttons.empty()) buttons.push_back("OK");  // NSAlert's own default button
  const int count = static_cast<int>(buttons.size());
  if (alertAnswers_.empty() && serve_)
    waitForPerson({alert.messageText, alert.informativeText, buttons, cancelButton(buttons)});
  // Without a usable answer the last button counts as pressed: with three buttons, answer is 3 and
  // byDefault stays true.
  int answer = count;
  bool byDefault = true;
  bool byEscape = false;
  if (!alertAnswers_.empty()) {
    const std::optional<int> arranged = alertAnswers_.front();
    alertAnswers_.pop_front();
    if (!arranged) {
      // Set even if no button takes Escape; the last button is then the answer and byDefault stays
      // true as well.
      byEscape = true;
      if (std::optional<int> cancel = cancelButton(buttons)) {
        answer = *cancel;
        byDefault = false;
      }
    } else if (*arranged >= 1 && *arranged <= count) {
      answer = *arranged;
      byDefault = false;
    }
  }
  Happening h = happeningOf(Happening::Kind::alertShown, programApp());
  h.text = alert.messageText;
  h.detail = alert.informativeText;
  h.items = std::move(buttons);
  h.answer = answer;
  h.byDefault = byDefault;
  h.byEscape = byEscape;
  record(std::move(h));
  // Button 1 gives kAlertFirstButtonReturn itself, and each later button one more: Escape on
  // "Delete", "Cancel" gives answer 2, hence the constant plus 1.
  return kAlertFirstButtonReturn + answer - 1;
}

AppKitWorld::PanelAnswer AppKitWorld::runPanel(const OpenPanel& panel) {
  Happening h = happeningOf(Happening::Kind::openPanelShown, programApp());
  h.text = panel.message;
  h.detail = panel.directoryURL.value_or("");
  h.items = panelSettings(panel);
  // Stays true when no answer was arranged or the arranged path is not one the panel allows; the
  // panel then returns an untouched PanelAnswer.
  h.byDefault = true;
  PanelAnswer answer;
  if (!panelAnswers_.empty()) {
    std::optional<std::string> arranged = panelAnswers_.front();
    panelAnswers_.pop_front();
    if (!arranged) {
      h.byDefault = false;  // cancelled as arranged
    } else {
      // Recorded before the check, so the journal names the path even when the panel refuses it.
      h.chosen = withoutTrailingSlash(*arranged);
      if (choosable(panel, h.chosen)) {
        h.byDefault = false;
        h.answer = 1;
        answer.response = kModalResponseOK;
        answer.url = h.chosen;
      }
    }
  }
  record(std::move(h));
  return answer;
}

std::optional<std::string> AppKitWorld::changeLoginItem(bool registering) {
  Happening h = happeningOf(
      registering ? Happening::Kind::loginItemRegister : Happening::Kind::loginItemUnregister,
      programApp());
  std::optional<std::string> failure = std::move(loginFailure_);
  // Moving from an optional leaves it engaged, so without this reset the next change would fail
  // too.
  loginFailure_.reset();
  if (failure) {
    h.detail = *failure;
  } else {
    // The status changes only on success; an arranged failure leaves it as it was.
    loginStatus_ = registering ? LoginItem::Status::enabled : LoginItem::Status::notRegistered;
  }
  record(std::move(h));
  return failure;
}

Happening AppKitWorld::happeningOf(Happening::Kind kind, std::optional<AppHandle> app) const {
  Happening h;
  h.kind = kind;
  if (app) {
    h.app = *app;
    const SimProcess* process = world_.processes().process(*app);
    // The pid is 0 when the world has no process for the handle.
    h.pid = process ? process->pid() : 0;
  }
  return h;
}

void AppKitWorld::record(Happening h) {
  world_.journal().record(std::move(h));
}

}  // namespace vespane::desktop
