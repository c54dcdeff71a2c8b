#pragma once

#include <iosfwd>
#include <string>

namespace vespane {

// `vespane demo [--fast] [--pictures DIR]`: the built-in story, in real time (or virtual time
// with --fast), with a picture of the screens after each step when DIR is not empty. Exit 0
// when it played through, 1 when something in it did not hold.
int runDemoCommand(bool fast, const std::string& pictures, std::ostream& out);

}  // namespace vespane
