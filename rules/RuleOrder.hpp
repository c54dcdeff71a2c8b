#pragma once

#include <string>
#include <vector>

#include "rules/AppRule.hpp"

namespace vespane {

class UserDefaults;

// The rules in the order lists show them: by displayName as the Finder orders names (letter
// case ignored, runs of digits by numeric value, the collation of `localeName`, e.g. "en_US" or
// "zh-Hans"). Names equal in that order never tie: lower case comes before upper case, "App 02"
// before "App 2", so the order does not depend on the set's.
std::vector<AppRule> sortedForDisplay(const RuleSet& rules, Workspace& workspace,
                                      const std::string& localeName);

// The user's locale for ordering: "AppleLocale" in the defaults (the system keeps the person's
// locale in the global domain, which the program's defaults search after its own), else the
// first of "AppleLanguages", else "en". The process environment plays no part.
std::string userLocaleName(const UserDefaults& defaults);

}  // namespace vespane
