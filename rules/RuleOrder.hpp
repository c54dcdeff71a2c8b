#pragma once

#include <string>
#include <vector>

#include "rules/AppRule.hpp"

namespace vespane {

class UserDefaults;

// The rules in the order lists show them: by displayName as the Finder orders names (letter
// case ignored, runs of digits by numeric value, the collation of `localeName`, e.g. "en_US" or
// "zh-Hans"). The sort is stable; rules with equal names keep the set's arbitrary order.
std::vector<AppRule> sortedForDisplay(const RuleSet& rules, Workspace& workspace,
                                      const std::string& localeName);

// The user's locale for ordering: "AppleLocale" in the defaults (the system keeps the person's
// locale in the global domain, which the program's defaults search after its own), else the
// first of "AppleLanguages", else "en". The process environment plays no part.
std::string userLocaleName(const UserDefaults& defaults);

}  // namespace vespane
