#include "desktop/WindowServerService.hpp"

#include "desktop/World.hpp"

namespace vespane::desktop {

std::optional<Value> WindowServerService::copyWindowInfo(std::uint32_t options, std::uint32_t) {
  if (world_.windowListFailsNow()) return std::nullopt;
  const bool onScreenOnly = (options & kCGWindowListOptionOnScreenOnly) != 0;
  Array list;
  for (const SimWindow* w : world_.windowsFrontToBack()) {
    const bool onScreen = world_.isOnScreen(*w);
    if (onScreenOnly && !onScreen) continue;
    const SimProcess* p = world_.process(w->app);
    Dictionary entry{
        {"kCGWindowOwnerPID", Value(p ? p->pid() : 0)},
        {"kCGWindowLayer", Value(w->spec.layer)},
        {"kCGWindowAlpha", Value(w->spec.alpha)},
        {"kCGWindowBounds", Value(Dictionary{{"X", Value(w->frame.origin.x)},
                                             {"Y", Value(w->frame.origin.y)},
                                             {"Width", Value(w->frame.size.width)},
                                             {"Height", Value(w->frame.size.height)}})},
        {"kCGWindowNumber", Value(w->number)},
        {"kCGWindowIsOnscreen", Value(onScreen)},
        {"kCGWindowSharingState", Value(1)},
        {"kCGWindowStoreType", Value(1)},
    };
    if (p && p->spec.name) entry.emplace("kCGWindowOwnerName", Value(*p->spec.name));
    if (!w->spec.title.empty()) entry.emplace("kCGWindowName", Value(w->spec.title));
    for (const auto& [key, missing] : w->fieldFaults) {
      if (missing) {
        entry.erase(key);
      } else {
        entry.insert_or_assign(key, Value("unexpected"));
      }
    }
    list.emplace_back(std::move(entry));
  }
  return Value(std::move(list));
}

std::vector<Rect> ScreensService::screenFrames() {
  return world_.screenFrames();
}

}  // namespace vespane::desktop
