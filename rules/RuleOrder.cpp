#include "rules/RuleOrder.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cstdint>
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
//
// Comparing two sort keys at identical strength compares the levels one after another
// (primary and secondary, then tertiary, then the code points), which is exactly that order; a
// key is made once per name, so a sort of n names costs n keys rather than n log n collations.
class DisplayOrder {
 public:
  explicit DisplayOrder(const std::string& localeName) : collator_(finderCollator(localeName)) {
    if (collator_) collator_->setStrength(icu::Collator::IDENTICAL);
  }

  // A key whose byte order is the display order of names; empty when the name cannot be
  // collated (not UTF-8), which then sorts by its bytes among the other such names.
  std::string key(const std::string& name) const {
    if (!collator_) return {};
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    if (text.isBogus()) return {};
    std::string key(name.size() * 4 + 16, '\0');
    for (;;) {
      const std::int32_t length = collator_->getSortKey(
          text, reinterpret_cast<std::uint8_t*>(key.data()), static_cast<std::int32_t>(key.size()));
      if (length <= 0) return {};
      if (static_cast<std::size_t>(length) <= key.size()) {
        key.resize(static_cast<std::size_t>(length));
        return key;
      }
      key.resize(static_cast<std::size_t>(length));
    }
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
    std::string key;
  };
  const DisplayOrder order(localeName);
  std::vector<Entry> entries;
  entries.reserve(rules.size());
  for (const AppRule& rule : rules) {
    std::string name = rule.displayName(workspace);
    std::string key = order.key(name);
    entries.push_back({&rule, std::move(name), std::move(key)});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.name != b.name) return a.name < b.name;
    return a.rule->id() < b.rule->id();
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
