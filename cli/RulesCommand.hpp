#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vespane {

// `vespane rules [add ID | remove ID]`: lists, adds or removes exception rules in the program's
// defaults file (or `defaultsPath`). `args` is empty, {"add", ID} or {"remove", ID}; an ID is a
// rule's id, "bundleID:…" or "applicationName:…". Returns the exit status: 0 done, 1 the change
// could not be made or stored, 2 a usage error (nothing is read or written then).
int runRulesCommand(const std::vector<std::string>& args,
                    const std::optional<std::string>& defaultsPath, std::ostream& out,
                    std::ostream& err);

}  // namespace vespane
