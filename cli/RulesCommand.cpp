#include "cli/RulesCommand.hpp"

#include <cstdint>
#include <ostream>
#include <string_view>

#include "formats/QuotedText.hpp"
#include "host/FileDefaults.hpp"
#include "host/LayeredDefaults.hpp"
#include "host/ProgramBundle.hpp"
#include "monitor/CloseMonitor.hpp"
#include "platform/Bundle.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/Utf8.hpp"
#include "platform/Workspace.hpp"
#include "rules/AppRule.hpp"
#include "rules/RuleOrder.hpp"
#include "rules/RuleStore.hpp"
#include "vespane/BuildInfo.hpp"

namespace vespane {

namespace {

// On Linux no application is installed, so a bundleID rule shows its identifier. Only the
// location query is ever asked of this workspace.
class NothingInstalledWorkspace : public Workspace {
 public:
  RunningApplicationRef frontmostApplication() override { return nullptr; }
  RunningApplicationRef currentApplication() override { return nullptr; }
  RunningApplicationRef runningApplicationWithProcessIdentifier(std::int32_t) override {
    return nullptr;
  }
  std::optional<std::string> urlForApplicationWithBundleIdentifier(const std::string&) override {
    return std::nullopt;
  }
  bool openURL(const std::string&) override { return false; }
  void openApplication(const std::string&, const OpenConfiguration&,
                       OpenCompletion completion) override {
    if (completion) completion(nullptr, "no applications here");
  }
  Image iconForFile(const std::string&) override { return {}; }
};

// The command neither adds bundles by location nor shows localized texts.
class NoBundles : public Bundles {
 public:
  std::shared_ptr<Bundle> mainBundle() override { return nullptr; }
  std::shared_ptr<Bundle> bundleAtPath(const std::string&) override { return nullptr; }
};

// One rule a line, id and name apart by a tab: a backslash, tab, newline or carriage return
// inside either is written as its C escape, so that each rule stays one line of two fields. Not
// quoted text: scripts cut the fields at the tab, and the listing's form is theirs.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

int runRulesCommand(const RulesRequest& request, std::ostream& out, std::ostream& err) {
  // The rule id is checked before the defaults file is opened: a bad one reads and writes
  // nothing.
  using Action = RulesRequest::Action;
  const Action action = request.action;
  std::optional<AppRule> rule;
  if (action == Action::add || action == Action::remove) {
    const std::string& id = request.id;
    if (!isWellFormedUtf8(id)) {
      err << "vespane: rule id " << formats::shownQuoted(id) << " is not valid UTF-8 text\n";
      return 2;
    }
    rule = parseRuleID(id);
    if (!rule) {
      err << "vespane: malformed rule id " << formats::shownQuoted(id)
          << ": expected bundleID:IDENTIFIER or applicationName:NAME\n";
      return 2;
    }
    if (action == Action::add && rule->value().empty()) {
      err << "vespane: rule id " << formats::shownQuoted(id) << " has nothing after the colon\n";
      return 2;
    }
  }

  host::FileDefaults defaults(
      request.defaultsPath.value_or(host::FileDefaults::defaultPath(kVespaneBundleIdentifier)),
      err);
  if (!request.defaultsPath) defaults.makeFolderWhenMissing();
  NoBundles bundles;

  // Says why the stored list cannot be read: the file, the key and the reason.
  auto unreadableLine = [&](const RuleStore& store) {
    return defaults.path() + ": the rule list under " + RuleStore::kDefaultsKey +
           " cannot be read (" + *store.unreadable() + ")";
  };

  if (action == Action::list) {
    // Only reads: a file that cannot be read is reported, never moved or rewritten.
    if (const auto& problem = defaults.problem()) {
      err << "vespane: " << defaults.path() << ": " << problem->reason << "\n";
      return 1;
    }
    RuleStore store(defaults, bundles);
    NothingInstalledWorkspace workspace;
    // The person's locale, as their system's global domain would hold it.
    Dictionary global;
    if (auto locale = host::LocaleEnvironment::fromProcess().collationLocale())
      global["AppleLocale"] = Value(*locale);
    host::LayeredDefaults searched(defaults, std::move(global));
    // What the program would use, also when that is the built-in list standing in for one it
    // cannot read; then the status says so.
    for (const AppRule& each :
         sortedForDisplay(store.rules(), workspace, userLocaleName(searched))) {
      out << escaped(each.id()) << '\t' << escaped(each.displayName(workspace)) << '\n';
    }
    if (store.unreadable()) {
      err << "vespane: " << unreadableLine(store) << "; the built-in rules are shown\n";
      return 1;
    }
    return 0;
  }

  const std::string afresh =
      "; nothing was changed. To start afresh with the built-in rules, keeping the stored value "
      "aside: vespane rules reset";
  if (action != Action::reset && defaults.problem() == std::nullopt) {
    // Refused before the file is locked, so that nothing is made beside it.
    RuleStore probe(defaults, bundles);
    if (probe.unreadable()) {
      err << "vespane: " << unreadableLine(probe) << afresh << "\n";
      return 1;
    }
  }

  // The change is made to the file's content at the moment of writing, under its lock, so that
  // another writer's change made meanwhile is kept.
  bool missing = false, present = false;
  std::optional<std::string> refusal;
  std::optional<std::string> kept;
  const std::optional<std::string> error = defaults.edit([&](UserDefaults& current) {
    RuleStore store(current, bundles);
    if (action == Action::reset) {
      kept = store.reset();
      if (!kept) refusal = "the stored rules could not be kept aside; nothing was changed";
      return;
    }
    if (store.unreadable()) {
      refusal = unreadableLine(store) + afresh;
      return;
    }
    RuleSet rules = store.rules();
    if (action == Action::add) {
      // Nothing to write when it is there already.
      present = !rules.insert(*rule).second;
      if (present) return;
    } else if (rules.erase(*rule) == 0) {
      missing = true;
      return;
    }
    store.setRules(std::move(rules));
  });
  if (error) {
    err << "vespane: " << *error << "\n";
    return 1;
  }
  if (refusal) {
    err << "vespane: " << *refusal << "\n";
    return 1;
  }
  if (missing) {
    err << "vespane: there is no rule " << escaped(rule->id()) << "\n";
    return 1;
  }
  if (kept && !kept->empty()) out << "the rules stored before are kept in " << *kept << "\n";
  if (action == Action::add)
    out << (present ? "already a rule: " : "added ") << escaped(rule->id()) << "\n";
  if (action == Action::remove) out << "removed " << escaped(rule->id()) << "\n";
  return 0;
}

}  // namespace vespane
