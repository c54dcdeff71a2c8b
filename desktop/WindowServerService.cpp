#include "desktop/WindowServerService.hpp"

#include "desktop/World.hpp"

namespace vespane::desktop {

namespace {

// What the on-screen option keeps of a recorded entry: the system writes the key only for
// windows on screen, as a boolean, and lists recorded by others hold it as a number too.
bool recordedOnScreen(const Value& entry) {
  const Value* onScreen = entry.find("kCGWindowIsOnscreen");
  if (!onScreen) return true;
  if (const bool* b = onScreen->asBool()) return *b;
  if (std::optional<double> n = onScreen->asNumber()) return *n != 0;
  return false;
}

void spoil(Dictionary& entry, const std::string& key, FieldFault fault) {
  switch (fault) {
    case FieldFault::missing:
      entry.erase(key);
      break;
    case FieldFault::badType:
      entry.insert_or_assign(key, Value("unexpected"));
      break;
    case FieldFault::real:
      if (auto it = entry.find(key); it != entry.end() && it->second.asInteger())
        it->second = Value(static_cast<double>(*it->second.asInteger()));
      break;
  }
}

}  // namespace

std::optional<Value> WindowServerService::copyWindowInfo(std::uint32_t options, std::uint32_t) {
  if (world_.windowListFailsNow()) return std::nullopt;
  const bool onScreenOnly = (options & kCGWindowListOptionOnScreenOnly) != 0;
  Array list;
  if (const std::optional<Array>& loaded = world_.loadedWindowList()) {
    for (const Value& entry : *loaded) {
      if (!onScreenOnly || recordedOnScreen(entry)) list.push_back(entry);
    }
    return Value(std::move(list));
  }
  for (const SimWindow* w : world_.windows().windowsFrontToBack()) {
    const bool onScreen = world_.windows().isOnScreen(*w);
    if (onScreenOnly && !onScreen) continue;
    const SimProcess* p = world_.processes().process(w->app);
    const auto entryFor = [&](std::uint32_t number, const Rect& frame, int layer, double alpha) {
      Dictionary entry{
          {"kCGWindowOwnerPID", Value(p ? p->pid() : 0)},
          {"kCGWindowLayer", Value(layer)},
          {"kCGWindowAlpha", Value(alpha)},
          {"kCGWindowBounds", Value(Dictionary{{"X", Value(frame.origin.x)},
                                               {"Y", Value(frame.origin.y)},
                                               {"Width", Value(frame.size.width)},
                                               {"Height", Value(frame.size.height)}})},
          {"kCGWindowNumber", Value(number)},
          {"kCGWindowSharingState", Value(1)},
          {"kCGWindowStoreType", Value(1)},
      };
      // The window server writes the key only for windows on screen.
      if (onScreen) entry.emplace("kCGWindowIsOnscreen", Value(true));
      if (p && p->params.name) entry.emplace("kCGWindowOwnerName", Value(*p->params.name));
      return entry;
    };
    // A window's parts lie in front of it: its toolbar strip, its sheet.
    if (w->toolbarStrip)
      list.emplace_back(entryFor(w->toolbarStrip->number, w->toolbarStrip->frame, 0, 1));
    if (w->sheet) list.emplace_back(entryFor(w->sheet->number, w->sheet->frame, 0, 1));
    Dictionary entry = entryFor(w->number, w->frame, w->layer, w->params.alpha);
    if (!w->params.title.empty()) entry.emplace("kCGWindowName", Value(w->params.title));
    for (const auto& [key, fault] : w->fieldFaults) spoil(entry, key, fault);
    list.emplace_back(std::move(entry));
  }
  return Value(std::move(list));
}

}  // namespace vespane::desktop
