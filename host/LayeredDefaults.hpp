#pragma once

#include <optional>
#include <string>

#include "platform/UserDefaults.hpp"
#include "platform/Value.hpp"

namespace vespane::host {

// The program's own domain over a read-only global domain, searched as UserDefaults.standard
// searches them on macOS: a read finds the program's own value first, then the global one;
// writes and removals change the program's domain only. The global domain is where the system
// keeps the person's locale ("AppleLocale").
class LayeredDefaults : public UserDefaults {
 public:
  // `own` must outlive this object.
  LayeredDefaults(UserDefaults& own, Dictionary global) : own_(own), global_(std::move(global)) {}

  std::optional<Value> object(const std::string& key) const override;
  void set(const std::string& key, const Value& value) override { own_.set(key, value); }
  void remove(const std::string& key) override { own_.remove(key); }
  std::optional<std::string> keepAside(const std::string& key) override {
    return own_.keepAside(key);
  }

 private:
  UserDefaults& own_;
  Dictionary global_;
};

}  // namespace vespane::host
