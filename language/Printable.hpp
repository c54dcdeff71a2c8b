#pragma once

#include <string>
#include <string_view>

namespace vespane::language {

// A text as a line shows it: control bytes, which would cut the line (a NUL) or split it, are
// written as escapes (\n, \t, \r, else \xNN); everything else as it is.
std::string printable(std::string_view text);

}  // namespace vespane::language
