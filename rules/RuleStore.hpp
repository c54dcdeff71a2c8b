#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Logger.hpp"
#include "rules/AppRule.hpp"

namespace vespane {

class UserDefaults;
class Bundles;

// The program's one rule set: loaded from the defaults at construction (or the 23 built-in
// rules), stored again after every write, and reported to one listener. Main thread only.
//
// A stored list that cannot be decoded (a later version's, or damaged) gives way to the built-in
// rules but is never lost: before the first write over it, the stored value is kept aside through
// the defaults, and the log says where. Should that fail, writes stay in memory.
class RuleStore {
 public:
  enum class RuleError { missingBundleID };

  static constexpr const char* kDefaultsKey = "applicationRules";

  RuleStore(UserDefaults& defaults, Bundles& bundles, std::optional<Logger> logger = std::nullopt);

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

  // Why the stored list could not be decoded ("not JSON", "a string, not data"); none when it
  // was, or nothing was stored, or it has since been kept aside and written over.
  const std::optional<std::string>& unreadable() const { return unreadable_; }
  // Keeps whatever is stored aside and writes the built-in rules. Returns where it was kept (empty
  // when nothing was stored), or none when it could not be kept, and then nothing changes.
  std::optional<std::string> reset();

  static RuleSet builtInRules();
  // The localized description of an error ("rule.error.missingBundleID").
  std::string describe(RuleError error) const;

 private:
  void log(const std::string& message) const;

  UserDefaults& defaults_;
  Bundles& bundles_;
  std::optional<Logger> logger_;
  RuleSet rules_;
  std::optional<std::string> unreadable_;
  std::vector<std::pair<int, std::function<void()>>> observers_;
  int nextObserver_ = 1;
};

}  // namespace vespane
