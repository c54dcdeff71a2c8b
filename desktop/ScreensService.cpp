/*
 * Reads the attached screens' frames afresh from Spaces at each call.
 */
#include "desktop/ScreensService.hpp"

#include "desktop/Spaces.hpp"

namespace vespane::desktop {

std::vector<Rect> ScreensService::screenFrames() {
  return spaces_.screenFrames();
}

}  // namespace vespane::desktop
