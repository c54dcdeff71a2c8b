/*
 * Builds the interface outside the status menu: the Edit menu, the exceptions and About windows,
 * and the alert for a failed login-item change. Both windows go through showWindow, which builds
 * one on first use with the given maker method, keeps it in the delegate's field and later just
 * brings it forward. The views receive the delegate's own store, updater controller and texts. The
 * login-item state is not stored here but asked of the system each time.
 */
#include <optional>

#include "app/VespaneApp.hpp"
#include "platform/Alert.hpp"
#include "platform/LoginItem.hpp"
#include "views/AboutView.hpp"
#include "views/ExceptionsView.hpp"

namespace vespane {

namespace {

struct EditItem {
  std::optional<L10n::Text> title;  // none: a separator
  const char* action;
  const char* keyEquivalent;
  std::uint64_t modifiers;
};

// No target on any of them: the action goes to whatever holds the keyboard focus in the key
// window. Undo and Redo share "z" and differ only in Shift.
const EditItem kEditItems[] = {
    {L10n::Text::menuUndo, "undo:", "z", kModifierCommand},
    {L10n::Text::menuRedo, "redo:", "z", kModifierCommand | kModifierShift},
    {std::nullopt, "", "", 0},
    {L10n::Text::menuCut, "cut:", "x", kModifierCommand},
    {L10n::Text::menuCopy, "copy:", "c", kModifierCommand},
    {L10n::Text::menuPaste, "paste:", "v", kModifierCommand},
    {L10n::Text::menuSelectAll, "selectAll:", "a", kModifierCommand},
};

// Neither style has the resizable bit, so the sizes passed to showWindow are the ones the user
// keeps.
constexpr std::uint64_t kExceptionsStyle =
    kWindowStyleTitled | kWindowStyleClosable | kWindowStyleMiniaturizable;
constexpr std::uint64_t kAboutStyle = kWindowStyleTitled | kWindowStyleClosable;

}  // namespace

// An accessory application shows no menu bar, yet key equivalents are still looked up in the main
// menu: without this one, Command-C or Command-V would not reach a focused text field.
void VespaneAppDelegate::installEditMenu() {
  auto mainMenu = std::make_shared<Menu>();
  auto editItem = std::make_shared<MenuItem>(texts_->menuEdit(), "", "");
  auto editMenu = std::make_shared<Menu>(texts_->menuEdit());
  for (const EditItem& row : kEditItems) {
    if (!row.title) {
      editMenu->addItem(MenuItem::separatorItem());
      continue;
    }
    auto item = std::make_shared<MenuItem>(texts_->text(*row.title), row.action, row.keyEquivalent);
    item->setKeyEquivalentModifierMask(row.modifiers);
    editMenu->addItem(std::move(item));
  }
  editItem->setSubmenu(std::move(editMenu));
  mainMenu->addItem(std::move(editItem));
  system_.application->setMainMenu(std::move(mainMenu));
}

// The view shares the store instead of copying its rules, so a change made through it runs the
// same listener that feeds the monitor.
std::shared_ptr<View> VespaneAppDelegate::makeExceptionsView() {
  return std::make_shared<ExceptionsView>(store_, texts_, system_);
}

std::shared_ptr<View> VespaneAppDelegate::makeAboutView() {
  return std::make_shared<AboutView>(updaterController_, texts_, system_);
}

// The field is taken by reference so that the new window lands in the delegate. On the second
// openExceptionsWindow exceptionsWindow_ is set, so size, style, title and maker are ignored and
// the existing window comes forward.
void VespaneAppDelegate::showWindow(std::shared_ptr<Window>& field, Rect contentRect,
                                    std::uint64_t styleMask, const std::string& title,
                                    std::shared_ptr<View> (VespaneAppDelegate::*make)()) {
  if (!field) {
    // Created once and kept: closing only hides it, so its content keeps its state.
    auto window = system_.windows->makeWindow(contentRect, styleMask, BackingStore::buffered,
                                              /*defer=*/false);
    window->setTitle(title);
    // The field still holds the window after the user closes it, so closing must not release it.
    window->setReleasedWhenClosed(false);
    window->setContentView((this->*make)());
    window->center();
    // Stored last: if a step above throws, the field stays empty and the next call builds the
    // window again.
    field = std::move(window);
  }
  field->makeKeyAndOrderFront();
  // Choosing a status menu item does not activate an accessory program, so its window could
  // otherwise open behind those of the front application.
  system_.application->activateIgnoringOtherApps();
}

void VespaneAppDelegate::openExceptionsWindow() {
  showWindow(exceptionsWindow_, Rect{{0, 0}, {560, 440}}, kExceptionsStyle,
             texts_->exceptionsWindow(), &VespaneAppDelegate::makeExceptionsView);
}

void VespaneAppDelegate::showAbout() {
  showWindow(aboutWindow_, Rect{{0, 0}, {440, 520}}, kAboutStyle, texts_->aboutTitle(),
             &VespaneAppDelegate::makeAboutView);
}

ExceptionsView* VespaneAppDelegate::exceptionsView() const {
  return exceptionsWindow_ ? dynamic_cast<ExceptionsView*>(exceptionsWindow_->contentView().get())
                           : nullptr;
}

AboutView* VespaneAppDelegate::aboutView() const {
  return aboutWindow_ ? dynamic_cast<AboutView*>(aboutWindow_->contentView().get()) : nullptr;
}

void VespaneAppDelegate::toggleLoginItem() {
  // Every status but enabled (not registered, awaiting approval, not found) registers.
  std::optional<std::string> error = system_.loginItem->status() == LoginItem::Status::enabled
                                         ? system_.loginItem->unregisterItem()
                                         : system_.loginItem->registerItem();
  if (error) {
    std::unique_ptr<Alert> alert = system_.alerts->makeAlert();
    alert->messageText = texts_->loginSettingsError();
    alert->informativeText = *error;
    alert->runModal();
  }
  // Runs after success and failure alike; the tick is read from the system again, so a failed
  // registration leaves the row unticked.
  refreshMenu();
}

}  // namespace vespane
