#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vespane {

inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "NSApplicationDidBecomeActiveNotification";

// The default notification centre of one process, for the program's own notifications. Every
// callback runs on the main thread.
class NotificationCenter {
 public:
  using ObserverToken = std::uint64_t;

  virtual ~NotificationCenter() = default;
  // Observes `name` from any sender until the token is removed. A callback that removes its
  // own observer (or another) while being called is fine.
  virtual ObserverToken addObserver(const std::string& name, std::function<void()> callback) = 0;
  virtual void removeObserver(ObserverToken token) = 0;
};

}  // namespace vespane
