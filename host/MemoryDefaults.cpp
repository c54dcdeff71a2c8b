/*
 * Serves defaults from a map; values kept aside are copied to a list that set and remove leave
 * alone.
 */
#include "host/MemoryDefaults.hpp"

namespace vespane::host {

std::optional<Value> MemoryDefaults::object(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void MemoryDefaults::set(const std::string& key, const Value& value) {
  if (value.isNone()) {
    values_.erase(key);
  } else {
    values_.insert_or_assign(key, value);
  }
}

void MemoryDefaults::remove(const std::string& key) {
  values_.erase(key);
}

std::optional<std::string> MemoryDefaults::keepAside(const std::string& key) {
  auto it = values_.find(key);
  // An empty string means nothing to keep; FileDefaults returns none for a failure.
  if (it == values_.end()) return std::string();
  kept_.emplace_back(key, it->second);
  // Counted after the append, so numbering starts at 1.
  return "in memory, as kept value " + std::to_string(kept_.size());
}

}  // namespace vespane::host
