#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vespane {

// `vespane rules [list | add ID | remove ID | reset]`: lists, adds or removes exception rules in
// the program's defaults file (or `defaultsPath`), or starts afresh from the built-in rules,
// keeping what was stored aside. `args` is empty, {"list"}, {"add", ID}, {"remove", ID} or
// {"reset"}; an ID is a rule's id, "bundleID:…" or "applicationName:…". Returns the exit status:
// 0 done, 1 the change could not be made or stored (or the stored list cannot be read), 2 a usage
// error (nothing is read or written then).
int runRulesCommand(const std::vector<std::string>& args,
                    const std::optional<std::string>& defaultsPath, std::ostream& out,
                    std::ostream& err);

}  // namespace vespane
