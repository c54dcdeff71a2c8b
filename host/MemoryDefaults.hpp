#pragma once

#include <optional>
#include <string>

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

  const Dictionary& values() const { return values_; }

 private:
  Dictionary values_;
};

}  // namespace vespane::host
