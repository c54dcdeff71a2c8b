#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace vespane {

// What `vespane rules [list | add ID | remove ID | reset]` is asked to do.
struct RulesRequest {
  enum class Action { list, add, remove, reset };
  Action action = Action::list;
  std::string id;  // for add and remove: "bundleID:…" or "applicationName:…"
  std::optional<std::string> defaultsPath;  // none: the program's defaults file
};

// Lists, adds or removes exception rules in the defaults file, or starts afresh from the
// built-in rules, keeping what was stored aside. Returns the exit status: 0 done, 1 the change
// could not be made or stored (or the stored list cannot be read), 2 a rule id that is not one
// (nothing is read or written then).
int runRulesCommand(const RulesRequest& request, std::ostream& out, std::ostream& err);

}  // namespace vespane
