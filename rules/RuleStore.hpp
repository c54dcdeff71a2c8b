#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/AppRule.hpp"

namespace vespane {

class UserDefaults;
class Bundles;

// The program's one rule set: loaded from the defaults at construction (or the 23 built-in
// rules), stored again after every write, and reported to one listener. Main thread only.
class RuleStore {
 public:
  enum class RuleError { missingBundleID };

  RuleStore(UserDefaults& defaults, Bundles& bundles);

  const RuleSet& rules() const { return rules_; }
  // Every write, changed or not: observers are told first, then the set is stored under
  // "applicationRules", then onChange is called.
  void setRules(RuleSet rules);

  std::function<void(const RuleSet&)> onChange;

  // Observers are told before each change (views redraw). Returns a token for removal.
  int addObserver(std::function<void()> willChange);
  void removeObserver(int token);

  void addApplication(const std::string& bundleID);
  // Adds the bundleID rule of the bundle at `path`; missingBundleID when there is no bundle
  // there or it has no identifier, and then nothing changes.
  std::optional<RuleError> addApplicationAt(const std::string& path);

  static RuleSet builtInRules();
  // The localized description of an error ("rule.error.missingBundleID").
  std::string describe(RuleError error) const;

 private:
  UserDefaults& defaults_;
  Bundles& bundles_;
  RuleSet rules_;
  std::vector<std::pair<int, std::function<void()>>> observers_;
  int nextObserver_ = 1;
};

}  // namespace vespane
