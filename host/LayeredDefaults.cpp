/*
 * Answers a read from two domains: once a key's own value is removed, its global value shows
 * again.
 */
#include "host/LayeredDefaults.hpp"

namespace vespane::host {

std::optional<Value> LayeredDefaults::object(const std::string& key) const {
  if (auto value = own_.object(key)) return value;
  auto it = global_.find(key);
  if (it == global_.end()) return std::nullopt;
  return it->second;
}

}  // namespace vespane::host
