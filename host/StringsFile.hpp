#pragma once

#include <string>

#include "formats/StringsTable.hpp"

namespace vespane::host {

// The .strings table in the regular file at `path`; an error when it cannot be read.
formats::StringsResult readStringsFile(const std::string& path);

}  // namespace vespane::host
