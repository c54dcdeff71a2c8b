#pragma once

#include <optional>
#include <string>

#include "platform/Value.hpp"

namespace vespane {

// The standard user-defaults domain of the program (NSUserDefaults).
class UserDefaults {
 public:
  virtual ~UserDefaults() = default;
  virtual std::optional<Value> object(const std::string& key) const = 0;
  virtual void set(const std::string& key, const Value& value) = 0;
  virtual void remove(const std::string& key) = 0;
  // Copies what is stored under `key` to a place of its own, where a later write of the key
  // cannot reach it, and says where: a file path, or a description. An empty text when nothing
  // is stored; none when it could not be kept (then the caller must not write over it).
  virtual std::optional<std::string> keepAside(const std::string& key) = 0;

  // A boolean as stored; a number: non-zero; a string: "YES", "true" (any letter case) or "1";
  // anything else or absent: false.
  bool boolForKey(const std::string& key) const;
  // Absent unless the stored value is data.
  std::optional<Data> dataForKey(const std::string& key) const;
};

}  // namespace vespane
