#pragma once

#include <optional>
#include <string>

namespace vespane {

// The main application's login item (SMAppService.mainApp). The registration is system state:
// read it afresh whenever it matters.
class LoginItem {
 public:
  enum class Status { notRegistered, enabled, requiresApproval, notFound };

  virtual ~LoginItem() = default;
  virtual Status status() const = 0;
  // Each returns the error's localized description when the call failed (the status is then
  // as the system left it), none when it worked.
  virtual std::optional<std::string> registerItem() = 0;
  virtual std::optional<std::string> unregisterItem() = 0;
};

}  // namespace vespane
