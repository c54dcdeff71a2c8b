#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/UserDefaults.hpp"
#include "platform/Value.hpp"

namespace vespane::host {

// Defaults that live only as long as the object: tests, and scenarios that start from a clean
// slate. Setting none removes the key, as setting nil does.
class MemoryDefaults : public UserDefaults {
 public:
  MemoryDefaults() = default;
  explicit MemoryDefaults(Dictionary values) : values_(std::move(values)) {}

  std::optional<Value> object(const std::string& key) const override;
  void set(const std::string& key, const Value& value) override;
  void remove(const std::string& key) override;
  // Kept beside the values, for as long as the object lives.
  std::optional<std::string> keepAside(const std::string& key) override;

  const Dictionary& values() const { return values_; }
  // Everything kept aside, oldest first.
  const std::vector<std::pair<std::string, Value>>& keptAside() const { return kept_; }

 private:
  Dictionary values_;
  std::vector<std::pair<std::string, Value>> kept_;
};

}  // namespace vespane::host
