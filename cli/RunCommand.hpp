#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vespane {

// `vespane run FILE... [--quiet] [--pictures DIR]`: reads every file first (any error: exit 2,
// nothing played), then plays each in virtual time; with DIR, a picture after each menu, view,
// click and key line goes there. Exit 0 when every expectation held, 1 when one failed.
int runRunCommand(const std::vector<std::string>& files, bool quiet, const std::string& pictures,
                  std::ostream& out, std::ostream& err);

}  // namespace vespane
