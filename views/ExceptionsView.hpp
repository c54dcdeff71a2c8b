#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/System.hpp"
#include "platform/View.hpp"
#include "rules/AppRule.hpp"

namespace vespane {

class L10n;
class RuleStore;

// The content of the exceptions window: every rule of the store in display order, a remove
// button per rule, and an add button that lets the user pick an application bundle. Every
// change goes through the store, so it is stored and reaches the monitor at once.
class ExceptionsView : public View {
 public:
  // The services of `system` must outlive the view.
  ExceptionsView(std::shared_ptr<RuleStore> store, std::shared_ptr<const L10n> texts,
                 const System& system);

  ViewNode body() override;
  // Without sorting and building every row.
  std::shared_ptr<const ViewAlert> presentedAlert() override;

  // The store's rules in display order, computed afresh.
  std::vector<AppRule> sortedRules() const;
  // The add button: an open panel for one application bundle, then the store; a failure
  // becomes the alert's message.
  void chooseApplication();
  // A row's remove button: writes back a copy of the rules without `rule`.
  void remove(const AppRule& rule);

  const std::optional<std::string>& errorMessage() const { return errorMessage_; }

 private:
  ViewNode row(const AppRule& rule);
  std::optional<ViewAlert> alert();

  std::shared_ptr<RuleStore> store_;
  std::optional<std::string> errorMessage_;
  std::shared_ptr<const L10n> texts_;
  System system_;
};

}  // namespace vespane
