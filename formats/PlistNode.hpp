#pragma once

#include <plist/plist.h>

#include <memory>
#include <optional>
#include <string_view>

#include "platform/Value.hpp"

namespace vespane::formats {

// The readers' shared use of libplist's nodes; for the files of this folder only.

struct PlistFree {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// XML (UTF-8, or UTF-16 with or without a byte-order mark) or binary; null when the bytes are not
// a property list or hold what libplist cannot (a binary dictionary key with a NUL character).
PlistPtr parsePlist(std::string_view bytes);

// Whether every text of the tree, keys included, is UTF-8 that decodes: libplist hands out a
// binary file's ASCII-typed text as it stands and then cannot write it back. CoreFoundation
// refuses such a file too.
bool holdsOnlyUtf8(plist_t node);

// None when the node is nested deeper than any real file.
std::optional<Value> valueFromNode(plist_t node);
// Null when a property list cannot hold the value (none, an Accessibility element).
PlistPtr nodeFromValue(const Value& value);

}  // namespace vespane::formats
