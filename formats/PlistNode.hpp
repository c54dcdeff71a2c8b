#pragma once

#include <plist/plist.h>

#include <cstdlib>
#include <optional>
#include <string_view>

#include "formats/PlistPtr.hpp"
#include "platform/Value.hpp"

namespace vespane::formats {

// The readers' shared use of libplist's nodes; for the files of this folder only.

// XML (UTF-8, or UTF-16 with or without a byte-order mark) or binary; null when the bytes are not
// a property list or hold what libplist cannot (a binary dictionary key with a NUL character).
PlistPtr parsePlist(std::string_view bytes);

// Whether every text of the tree, keys included, is UTF-8 that decodes: libplist hands out a
// binary file's ASCII-typed text as it stands and then cannot write it back. CoreFoundation
// refuses such a file too.
bool holdsOnlyUtf8(plist_t node);

// Calls visit(key, item) for each member of a dictionary node, in libplist's order, while it
// returns true. False when a visit said stop or libplist could not walk the node. The key is
// empty when libplist gives none; both live only for the call.
template <typename Visit>
bool eachMember(plist_t dict, Visit visit) {
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(dict, &iter);
  if (iter == nullptr) return false;
  bool walked = true;
  for (;;) {
    char* key = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(dict, iter, &key, &item);
    const bool more = item != nullptr && visit(std::string_view(key ? key : ""), item);
    std::free(key);
    if (item == nullptr) break;
    if (!more) {
      walked = false;
      break;
    }
  }
  std::free(iter);
  return walked;
}

// None when the node is nested deeper than any real file.
std::optional<Value> valueFromNode(plist_t node);
// Null when a property list cannot hold the value (none, an Accessibility element).
PlistPtr nodeFromValue(const Value& value);

}  // namespace vespane::formats
