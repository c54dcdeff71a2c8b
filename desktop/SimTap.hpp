#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "desktop/Happening.hpp"
#include "platform/EventTaps.hpp"
#include "platform/RunLoop.hpp"

namespace vespane::desktop {

enum class TapKind { mouse, keyboard };
enum class InputVerdict { delivered, swallowed };

// A created event tap. The run loop keeps the sources that are added, and each source keeps
// its tap; the world only watches taps (weakly) so that a tap nobody holds is gone.
struct SimTap : EventTap {
  TapKind kind = TapKind::mouse;
  AppHandle process = 0;
  TapOptions options = TapOptions::defaultTap;
  std::uint64_t mask = 0;
  EventTapCallBack callback = nullptr;
  void* userInfo = nullptr;
  bool enabled = true;
  bool dead = false;  // its process ended: never called again
  int sourcesAdded = 0;
  std::optional<EventType> pendingNotice;
};

struct TapSource : RunLoopSource {
  std::shared_ptr<SimTap> tap;
};

}  // namespace vespane::desktop
