#pragma once

#include <cstdint>
#include <optional>

#include "platform/Value.hpp"

namespace vespane {

inline constexpr std::uint32_t kCGWindowListOptionOnScreenOnly = 0x1;
inline constexpr std::uint32_t kCGWindowListExcludeDesktopElements = 0x10;
inline constexpr std::uint32_t kCGNullWindowID = 0;

// CGWindowListCopyWindowInfo: the window list, front to back, as a Value; none when the window
// server does not answer. Entries are dictionaries keyed "kCGWindowOwnerPID", "kCGWindowLayer",
// "kCGWindowAlpha", "kCGWindowBounds" (a dictionary with "X", "Y", "Width", "Height") and
// "kCGWindowNumber".
class WindowServer {
 public:
  virtual ~WindowServer() = default;
  virtual std::optional<Value> copyWindowInfo(std::uint32_t options,
                                              std::uint32_t relativeToWindow) = 0;
};

}  // namespace vespane
