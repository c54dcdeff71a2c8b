#include "desktop/ScreensService.hpp"

#include "desktop/World.hpp"

namespace vespane::desktop {

std::vector<Rect> ScreensService::screenFrames() {
  return world_.screenFrames();
}

}  // namespace vespane::desktop
