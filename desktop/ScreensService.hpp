#pragma once

#include <vector>

#include "platform/Screens.hpp"

namespace vespane::desktop {

class World;

// NSScreen screens: the frames of the world's attached screens, the first one first.
class ScreensService : public Screens {
 public:
  explicit ScreensService(World& world) : world_(world) {}
  std::vector<Rect> screenFrames() override;

 private:
  World& world_;
};

}  // namespace vespane::desktop
