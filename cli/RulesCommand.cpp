#include "cli/RulesCommand.hpp"

#include <ostream>

#include "host/FileDefaults.hpp"
#include "host/LayeredDefaults.hpp"
#include "host/ProgramBundle.hpp"
#include "monitor/CloseMonitor.hpp"
#include "platform/Bundle.hpp"
#include "platform/Workspace.hpp"
#include "rules/AppRule.hpp"
#include "rules/RuleOrder.hpp"
#include "rules/RuleStore.hpp"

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

constexpr const char* kUsage = "usage: vespane rules [--defaults FILE] [add ID | remove ID]\n";

}  // namespace

int runRulesCommand(const std::vector<std::string>& args,
                    const std::optional<std::string>& defaultsPath, std::ostream& out,
                    std::ostream& err) {
  // Everything about the arguments is checked before the defaults file is opened: a usage
  // error reads and writes nothing.
  enum class Action { list, add, remove } action = Action::list;
  std::optional<AppRule> rule;
  if (!args.empty()) {
    if (args.size() != 2 || (args[0] != "add" && args[0] != "remove")) {
      err << kUsage;
      return 2;
    }
    action = args[0] == "add" ? Action::add : Action::remove;
    rule = parseRuleID(args[1]);
    if (!rule) {
      err << "vespane rules: malformed rule id \"" << args[1]
          << "\": expected bundleID:IDENTIFIER or applicationName:NAME\n";
      return 2;
    }
    if (action == Action::add && rule->value().empty()) {
      err << "vespane rules: rule id \"" << args[1] << "\" has nothing after the colon\n";
      return 2;
    }
  }

  host::FileDefaults defaults(
      defaultsPath.value_or(host::FileDefaults::defaultPath(kVespaneBundleIdentifier)), err);
  NoBundles bundles;
  RuleStore store(defaults, bundles);

  if (action == Action::list) {
    NothingInstalledWorkspace workspace;
    // The person's locale, as their system's global domain would hold it.
    Dictionary global;
    if (auto locale = host::LocaleEnvironment::fromProcess().collationLocale())
      global["AppleLocale"] = Value(*locale);
    host::LayeredDefaults searched(defaults, std::move(global));
    for (const AppRule& each :
         sortedForDisplay(store.rules(), workspace, userLocaleName(searched))) {
      out << each.id() << '\t' << each.displayName(workspace) << '\n';
    }
    return 0;
  }

  RuleSet rules = store.rules();
  if (action == Action::add) {
    rules.insert(*rule);
  } else if (rules.erase(*rule) == 0) {
    err << "vespane rules: there is no rule " << rule->id() << "\n";
    return 1;
  }
  store.setRules(std::move(rules));
  if (!defaults.lastWriteSucceeded()) {
    err << "vespane rules: could not write " << defaults.path() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace vespane
