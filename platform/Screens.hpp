#pragma once

#include <vector>

#include "platform/Geometry.hpp"

namespace vespane {

// NSScreen screens: the frame of every attached screen, main first.
class Screens {
 public:
  virtual ~Screens() = default;
  virtual std::vector<Rect> screenFrames() = 0;
};

}  // namespace vespane
