/*
 * Gives one process its event taps and run-loop sources, with the permission checks that go with
 * them. A tap is made by tapCreate, wrapped in a source and added to the main run loop, and the
 * world is told of each source added or removed. The world holds the permission answers, so a
 * grant made here is seen by later checks.
 */
#include "desktop/EventTapService.hpp"

#include <algorithm>
#include <cctype>

#include "desktop/World.hpp"

namespace vespane::desktop {

namespace {

constexpr std::uint64_t kKeyEvents = eventMaskBit(kCGEventKeyDown) | eventMaskBit(kCGEventKeyUp);

bool isKey(EventType t) {
  return t == kCGEventKeyDown || t == kCGEventKeyUp;
}

}  // namespace

EventTapRef EventTapService::tapCreate(TapLocation, TapPlacement, TapOptions options,
                                       std::uint64_t eventsOfInterest, EventTapCallBack callback,
                                       void* userInfo) {
  if (!callback || eventsOfInterest == 0) return nullptr;
  const bool wantsKeys = (eventsOfInterest & kKeyEvents) != 0;
  // A mask with both key and other events needs both permissions, and the tap then counts as a
  // keyboard tap.
  const bool wantsOthers = (eventsOfInterest & ~kKeyEvents) != 0;
  // Other processes' input needs Accessibility trust; key events need Input Monitoring.
  if (wantsOthers && !world_.answers().trusted) return nullptr;
  if (wantsKeys && world_.answers().inputMonitoring != Grant::on) return nullptr;
  const TapKind kind = wantsKeys ? TapKind::keyboard : TapKind::mouse;
  if (world_.answers().tapCreateFails[static_cast<int>(kind)]) return nullptr;
  if (!world_.processes().process(self_)) return nullptr;

  return world_.createTap({.kind = kind,
                           .process = self_,
                           .options = options,
                           .mask = eventsOfInterest,
                           .callback = callback,
                           .userInfo = userInfo});
}

void EventTapService::tapEnable(const EventTapRef& ref, bool enable) {
  // The cast gives null for an empty reference or another kind of tap, and the call then does
  // nothing.
  if (auto tap = std::dynamic_pointer_cast<SimTap>(ref)) world_.enableTap(*tap, enable);
}

RunLoopSourceRef EventTapService::createRunLoopSource(const EventTapRef& ref, int) {
  auto tap = std::dynamic_pointer_cast<SimTap>(ref);
  if (!tap) return nullptr;
  auto source = std::make_shared<TapSource>();
  source->tap = std::move(tap);
  return source;
}

void EventTapService::addSourceToMainRunLoop(const RunLoopSourceRef& ref) {
  auto source = std::dynamic_pointer_cast<TapSource>(ref);
  if (!source || source->tap->dead()) return;
  // A source already in the list is not added again, so the world hears of it once and one removal
  // undoes it.
  if (std::find(sources_.begin(), sources_.end(), source) != sources_.end()) return;
  sources_.push_back(source);
  world_.tapSourceAdded(*source->tap);
}

void EventTapService::removeSourceFromMainRunLoop(const RunLoopSourceRef& ref) {
  auto source = std::dynamic_pointer_cast<TapSource>(ref);
  // A null source is never stored, so a failed cast finds nothing and returns before source is
  // dereferenced below.
  auto it = std::find(sources_.begin(), sources_.end(), source);
  if (it == sources_.end()) return;
  world_.tapSourceRemoved(*source->tap);
  sources_.erase(it);
}

void EventTapService::removeAllSources() {
  for (auto& source : sources_) world_.tapSourceRemoved(*source->tap);
  sources_.clear();
}

bool EventTapService::preflightListenEventAccess() {
  return world_.answers().inputMonitoring == Grant::on;
}

bool EventTapService::requestListenEventAccess() {
  // With access already on, no prompt is recorded. When access is neither on nor to be asked for,
  // each call records a prompt and returns false.
  if (world_.answers().inputMonitoring == Grant::on) return true;
  const SimProcess* self = world_.processes().process(self_);
  world_.journal().record(Happening{
      .kind = Happening::Kind::inputMonitoringPrompt, .app = self_, .pid = self ? self->pid() : 0});
  // `ask`: the person grants it at the prompt.
  if (world_.answers().inputMonitoring == Grant::ask) {
    // The grant is stored, so the next preflight or keyboard tapCreate sees it as on.
    world_.answers().inputMonitoring = Grant::on;
    return true;
  }
  return false;
}

std::optional<NSEventView> EventTapService::eventWithCGEvent(const Event& event) {
  if (!isKey(event.type) || world_.keyWithoutNSEvent()) return std::nullopt;
  NSEventView view;
  view.isARepeat = event.isRepeat;
  view.modifierFlags = event.flags;
  std::string characters = event.characters;
  // Shift or Caps Lock turns "a" into "A" but leaves "1" as it is. The unsigned char parameter
  // matters because toupper is undefined for negative values other than EOF.
  if (event.flags & (kModifierShift | kModifierCapsLock)) {
    std::transform(characters.begin(), characters.end(), characters.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  }
  view.charactersIgnoringModifiers = std::move(characters);
  return view;
}

}  // namespace vespane::desktop
