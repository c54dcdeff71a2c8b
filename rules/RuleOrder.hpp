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

// The user's locale for ordering: "AppleLocale" in the defaults, else the first of
// "AppleLanguages", else LC_ALL, LC_COLLATE or LANG, else "en".
std::string userLocaleName(const UserDefaults& defaults);

}  // namespace vespane
