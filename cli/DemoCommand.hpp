#pragma once

#include <iosfwd>

namespace vespane {

// `vespane demo [--fast]`: the built-in story, in real time (or virtual time with --fast).
// Exit 0 when it played through, 1 when something in it did not hold.
int runDemoCommand(bool fast, std::ostream& out);

}  // namespace vespane
