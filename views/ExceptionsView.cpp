/*
 * Builds the window's node tree from the current rules and turns button presses into store
 * updates. body() takes a sorted snapshot, makes one row per rule and attaches whatever alert is
 * pending. The only state kept here between builds is the error text: chooseApplication() sets it,
 * alert() derives the alert from it, and the alert's callbacks clear it. Button and alert
 * callbacks capture this view by raw pointer, so it must outlive the trees and alerts it hands
 * out.
 */
#include "views/ExceptionsView.hpp"

#include "l10n/L10n.hpp"
#include "platform/Alert.hpp"
#include "platform/Bundle.hpp"
#include "platform/OpenPanel.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/Workspace.hpp"
#include "rules/RuleOrder.hpp"
#include "rules/RuleStore.hpp"

namespace vespane {

ExceptionsView::ExceptionsView(std::shared_ptr<RuleStore> store, std::shared_ptr<const L10n> texts,
                               const System& system)
    : store_(std::move(store)), texts_(std::move(texts)), system_(system) {}

std::vector<AppRule> ExceptionsView::sortedRules() const {
  // The locale name is read from the user defaults on each call, so a changed language affects the
  // order the next time the list is built.
  return sortedForDisplay(store_->rules(), *system_.workspace, userLocaleName(*system_.defaults));
}

void ExceptionsView::remove(const AppRule& rule) {
  // The edit is made on a copy and handed over whole, so the store sees one complete replacement
  // through setRules().
  RuleSet copy = store_->rules();
  copy.erase(rule);
  store_->setRules(std::move(copy));
}

void ExceptionsView::chooseApplication() {
  std::unique_ptr<OpenPanel> panel = system_.openPanels->makeOpenPanel();
  panel->allowedContentTypes = {ContentType::applicationBundle};
  // An application bundle is a directory on disk, but the macOS open panel treats it as a file, so
  // bundles stay selectable with directories turned off.
  panel->canChooseDirectories = false;
  panel->canChooseFiles = true;
  panel->allowsMultipleSelection = false;
  panel->directoryURL = "/Applications";
  panel->message = texts_->chooseAppMessage();
  // Cancelling leaves both the rules and any earlier error text untouched.
  if (panel->runModal() != kModalResponseOK) return;
  std::optional<std::string> location = panel->url();
  if (!location) return;
  // On success the store's change redraws the list; only a failure is shown here.
  if (auto error = store_->addApplicationAt(*location)) errorMessage_ = store_->describe(*error);
}

ViewNode ExceptionsView::row(const AppRule& rule) {
  std::shared_ptr<Bundle> mainBundle = system_.bundles->mainBundle();
  // Without a main bundle the second line of the row falls back to the rule's raw value.
  std::string detail = mainBundle ? rule.detail(*mainBundle) : rule.value();
  return Row(rule.id(), HStack(VerticalAlignment::center, std::nullopt,
                               Children(VStack(HorizontalAlignment::leading, 3,
                                               Children(Text(rule.displayName(*system_.workspace)),
                                                        Text(std::move(detail))
                                                            .font(TextStyle::caption)
                                                            .foreground(TextColor::secondary))),
                                        Spacer(), BorderlessButton(texts_->remove(), [this, rule] {
                                          // The rule is captured by value because the reference
                                          // passed to row() points into a vector local to body(),
                                          // which is gone by the time the button is pressed.
                                          remove(rule);
                                        }))));
}

std::optional<ViewAlert> ExceptionsView::alert() {
  if (!errorMessage_) return std::nullopt;
  ViewAlert alert;
  alert.title = texts_->cannotAddApp();
  alert.message = *errorMessage_;
  alert.buttons.push_back({texts_->okay(), true, [this] { errorMessage_.reset(); }});
  // However the alert goes away, the message goes with it.
  alert.onDismiss = [this] { errorMessage_.reset(); };
  return alert;
}

std::shared_ptr<const ViewAlert> ExceptionsView::presentedAlert() {
  // Uses the same alert() as body(), so both report the same pending error; null means there is
  // none.
  std::optional<ViewAlert> shown = alert();
  return shown ? std::make_shared<const ViewAlert>(std::move(*shown)) : nullptr;
}

ViewNode ExceptionsView::body() {
  const std::vector<AppRule> sorted = sortedRules();
  std::vector<ViewNode> rows;
  rows.reserve(sorted.size());
  for (const AppRule& rule : sorted) rows.push_back(row(rule));
  return VStack(HorizontalAlignment::leading, 14,
                Children(Text(texts_->settingsTitle()).font(TextStyle::title2).bold(),
                         Text(texts_->settingsDescription()).foreground(TextColor::secondary),
                         List(std::move(rows)).frameMinHeight(300),
                         HStack(VerticalAlignment::center, std::nullopt,
                                Children(Button(texts_->addApp(), [this] { chooseApplication(); }),
                                         Spacer(),
                                         Text(texts_->settingsFooter())
                                             .font(TextStyle::caption)
                                             .foreground(TextColor::secondary)))))
      .padded(20)
      .frame(560, 440)
      .alerting(alert());
}

}  // namespace vespane
