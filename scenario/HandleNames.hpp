#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace vespane::scenario {

// The scenario's handles for the world's objects of one kind (applications or windows), looked
// up both ways. A handle given again names the new object; the object it named before then has
// none. Names stay after their object has gone, so a line can still be refused by the world
// ("the window has closed") and its happenings printed under its name: as many entries as the
// scenario wrote handles, not one per object the world made.
class HandleNames {
 public:
  void name(const std::string& handle, std::uint64_t object);
  // The object the handle names now; none for a handle never given.
  std::optional<std::uint64_t> object(const std::string& handle) const;
  // The handle that names the object now; null when none does.
  const std::string* handle(std::uint64_t object) const;

 private:
  std::unordered_map<std::string, std::uint64_t> objects_;
  std::unordered_map<std::uint64_t, std::string> handles_;
};

}  // namespace vespane::scenario
