#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.hpp"

namespace vespane::formats {

// Property lists in Apple's formats (through libplist) to and from Value.
//
// Reading takes XML (UTF-8 or UTF-16) or binary. Dates keep the whole seconds and microseconds the
// format holds, keyed-archive UIDs become integers, and integers above the signed 64-bit range
// reals. None when the bytes are not a property list, are nested deeper than any real file, or
// (binary) have a dictionary key with a NUL character.
std::optional<Value> readPlist(std::string_view bytes);

// The XML form of `value`; none when it holds something a property list cannot (none, an
// Accessibility element) or text it cannot hold whole (a NUL character, bytes that are not UTF-8),
// rather than a part of it.
std::optional<std::string> writePlistXml(const Value& value);

}  // namespace vespane::formats
