#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vespane {

// `vespane run FILE...`: reads every file first (any error: exit 2, nothing played), then plays
// each in virtual time. Exit 0 when every expectation held, 1 when one failed.
int runRunCommand(const std::vector<std::string>& files, bool quiet, std::ostream& out,
                  std::ostream& err);

}  // namespace vespane
