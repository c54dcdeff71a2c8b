/*
 * Bridges the platform's window-list interface to the simulated world, which is read afresh at
 * each query and, held by reference only, must outlive the service.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "platform/WindowServer.hpp"

namespace vespane::desktop {

class World;

// CGWindowListCopyWindowInfo over the world's windows.
class WindowServerService : public WindowServer {
 public:
  explicit WindowServerService(World& world) : world_(world) {}
  std::optional<Value> copyWindowInfo(std::uint32_t options,
                                      std::uint32_t relativeToWindow) override;

 private:
  World& world_;
};

}  // namespace vespane::desktop
