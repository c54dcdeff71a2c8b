#pragma once

#include <optional>
#include <string>

#include "platform/Value.hpp"

namespace vespane::desktop {

// A window list recorded on a Mac and kept as a property-list file (XML or binary) whose root is
// an array, one dictionary per window, front to back. The entries come back as they stand; the
// error says why there are none.
struct WindowListFile {
  std::optional<Array> entries;
  std::string error;
};

WindowListFile readWindowListFile(const std::string& path);

}  // namespace vespane::desktop
