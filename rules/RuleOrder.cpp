#include "rules/RuleOrder.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>

#include "platform/UserDefaults.hpp"

namespace vespane {

namespace {

// A collator that compares as localizedStandardCompare: does. At secondary strength it ignores
// letter case but keeps accents apart; numeric collation orders "App 2" before "App 10".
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
  collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  return collator;
}

// Finder's order first (letter case ignored), then the tie-breaks it uses so that no two
// different names tie: letter case (lower case first, ICU's tertiary order), then what
// numeric collation ignores ("App 02" before "App 2", by code points), then the bytes of
// canonically equivalent names. Rules whose names are the same bytes go by their id.
class DisplayOrder {
 public:
  explicit DisplayOrder(const std::string& localeName) : collator_(finderCollator(localeName)) {}

  // Negative, zero or positive as `a` sorts before, with or after `b`; zero only for the same
  // bytes.
  int compare(const std::string& a, const std::string& b) const {
    if (collator_) {
      for (auto strength :
           {icu::Collator::SECONDARY, icu::Collator::TERTIARY, icu::Collator::IDENTICAL}) {
        collator_->setStrength(strength);
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result = collator_->compareUTF8(a, b, status);
        if (U_SUCCESS(status) && result != UCOL_EQUAL) return result == UCOL_LESS ? -1 : 1;
      }
    }
    return a.compare(b);
  }

 private:
  std::unique_ptr<icu::Collator> collator_;
};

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

  const DisplayOrder order(localeName);
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    const int names = order.compare(a.name, b.name);
    return names != 0 ? names < 0 : a.rule->id() < b.rule->id();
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
