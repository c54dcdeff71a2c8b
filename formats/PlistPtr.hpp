#pragma once

#include <memory>

namespace vespane::formats {

// A libplist node and everything under it, freed with its owner. libplist's nodes have no type
// of their own (plist_t is void*); the deleter is defined where libplist is included, so that a
// header holding one needs none of libplist.
struct PlistFree {
  void operator()(void* node) const;
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

}  // namespace vespane::formats
