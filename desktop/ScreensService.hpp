#pragma once

#include <vector>

#include "platform/Screens.hpp"

namespace vespane::desktop {

class Spaces;

// NSScreen screens: the frames of the world's attached screens, the first one first.
class ScreensService : public Screens {
 public:
  explicit ScreensService(const Spaces& spaces) : spaces_(spaces) {}
  std::vector<Rect> screenFrames() override;

 private:
  const Spaces& spaces_;
};

}  // namespace vespane::desktop
