/*
 * Keeps two maps in step, one per direction, so that moving a handle to another object also takes
 * it from the object it named before.
 */
#include "scenario/HandleNames.hpp"

namespace vespane::scenario {

void HandleNames::name(const std::string& handle, std::uint64_t object) {
  auto [it, added] = objects_.try_emplace(handle, object);
  if (!added) {
    auto old = handles_.find(it->second);
    // The old object may since have been given another handle; its entry goes only while it still
    // holds this one.
    if (old != handles_.end() && old->second == handle) handles_.erase(old);
    it->second = object;
  }
  handles_.insert_or_assign(object, handle);
}

std::optional<std::uint64_t> HandleNames::object(const std::string& handle) const {
  auto it = objects_.find(handle);
  if (it == objects_.end()) return std::nullopt;
  return it->second;
}

const std::string* HandleNames::handle(std::uint64_t object) const {
  auto it = handles_.find(object);
  return it == handles_.end() ? nullptr : &it->second;
}

}  // namespace vespane::scenario
