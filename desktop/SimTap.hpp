#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "desktop/Happening.hpp"
#include "platform/EventTaps.hpp"
#include "platform/RunLoop.hpp"

namespace vespane::desktop {

class World;

enum class TapKind { mouse, keyboard };
enum class InputVerdict { delivered, swallowed };

// A created event tap. The run loop keeps the sources that are added, and each source keeps
// its tap; the world only watches taps (weakly) so that a tap nobody holds is gone. Only the
// world changes a tap, through its input operations.
class SimTap : public EventTap {
 public:
  struct Params {
    TapKind kind = TapKind::mouse;
    AppHandle process = 0;
    TapOptions options = TapOptions::defaultTap;
    std::uint64_t mask = 0;
    EventTapCallBack callback = nullptr;
    void* userInfo = nullptr;
  };
  explicit SimTap(Params params) : params_(params) {}

  TapKind kind() const { return params_.kind; }
  AppHandle process() const { return params_.process; }
  bool dead() const { return dead_; }

 private:
  friend class World;

  Params params_;
  bool enabled_ = true;
  bool dead_ = false;  // its process ended: never called again
  int sourcesAdded_ = 0;
  std::optional<EventType> pendingNotice_;
};

struct TapSource : RunLoopSource {
  std::shared_ptr<SimTap> tap;
};

}  // namespace vespane::desktop
