#include "rules/RuleOrder.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>

#include "platform/UserDefaults.hpp"

namespace vespane {

namespace {

// A collator that compares as localizedStandardCompare: does. Secondary strength ignores letter
// case but keeps accents apart; numeric collation orders "App 2" before "App 10".
std::unique_ptr<icu::Collator> finderCollator(const std::string& localeName) {
  // POSIX names carry a character set ("de_DE.UTF-8@euro") that ICU does not want.
  std::string name = localeName.substr(0, localeName.find('.'));
  std::replace(name.begin(), name.end(), '-', '_');
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale::createCanonical(name.c_str()), status));
  if (U_FAILURE(status) || !collator) {
    status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return nullptr;
  }
  collator->setStrength(icu::Collator::SECONDARY);
  collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  return collator;
}

}  // namespace

std::vector<AppRule> sortedForDisplay(const RuleSet& rules, Workspace& workspace,
                                      const std::string& localeName) {
  // Each name is asked of the workspace once per sort rather than once per comparison; the
  // workspace cannot change while the sort runs, so the order is the same.
  struct Entry {
    const AppRule* rule;
    std::string name;
  };
  std::vector<Entry> entries;
  entries.reserve(rules.size());
  for (const AppRule& rule : rules) entries.push_back({&rule, rule.displayName(workspace)});

  auto collator = finderCollator(localeName);
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (!collator) return a.name < b.name;
    UErrorCode status = U_ZERO_ERROR;
    return collator->compareUTF8(a.name, b.name, status) == UCOL_LESS;
  });

  std::vector<AppRule> sorted;
  sorted.reserve(entries.size());
  for (const Entry& entry : entries) sorted.push_back(*entry.rule);
  return sorted;
}

std::string userLocaleName(const UserDefaults& defaults) {
  if (auto locale = defaults.object("AppleLocale"); locale && locale->asString()) {
    return *locale->asString();
  }
  if (auto languages = defaults.object("AppleLanguages"); languages && languages->asArray()) {
    const Array& list = *languages->asArray();
    if (!list.empty() && list.front().asString()) return *list.front().asString();
  }
  return "en";
}

}  // namespace vespane
