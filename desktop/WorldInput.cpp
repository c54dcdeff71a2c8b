// Input: events pass the program's event taps in creation order, then reach the application.
// Every rule of taps and of what a delivered event does lives here.

#include <algorithm>
#include <cctype>

#include "desktop/World.hpp"

namespace vespane::desktop {

namespace {

bool isMouse(EventType t) {
  return t == kCGEventLeftMouseDown || t == kCGEventLeftMouseUp || t == kCGEventLeftMouseDragged;
}

// Command and W, with Shift, Control and Option up; caps lock and fn may be down.
bool isCommandW(const Event& e) {
  const std::uint64_t f = e.flags;
  if (!(f & kModifierCommand)) return false;
  if (f & (kModifierShift | kModifierControl | kModifierOption)) return false;
  if (e.isRepeat) return false;
  return e.characters.size() == 1 &&
         std::tolower(static_cast<unsigned char>(e.characters[0])) == 'w';
}

}  // namespace

std::shared_ptr<SimTap> World::createTap(const SimTap::Params& params) {
  auto tap = std::make_shared<SimTap>(params);
  std::erase_if(taps_, [](const std::weak_ptr<SimTap>& weak) { return weak.expired(); });
  taps_.push_back(tap);
  return tap;
}

void World::enableTap(SimTap& tap, bool enable) {
  tap.enabled_ = enable;
}

void World::tapSourceAdded(SimTap& tap) {
  ++tap.sourcesAdded_;
}

void World::tapSourceRemoved(SimTap& tap) {
  --tap.sourcesAdded_;
}

void World::disableTaps(TapKind kind, EventType reason) {
  for (const auto& tap : liveTaps()) {
    if (tap->kind() != kind) continue;
    tap->enabled_ = false;
    record(Happening{.kind = Happening::Kind::tapDisabled, .eventType = reason});
    if (tap->sourcesAdded_ > 0) {
      deliverNotice(*tap, reason);
    } else {
      tap->pendingNotice_ = reason;
    }
  }
}

bool World::hasTap(TapKind kind) const {
  for (const auto& tap : liveTaps()) {
    if (tap->kind() == kind) return true;
  }
  return false;
}

void World::endTapsOf(AppHandle app) {
  for (auto& weak : taps_) {
    if (auto tap = weak.lock(); tap && tap->process() == app) tap->dead_ = true;
  }
}

std::vector<std::shared_ptr<SimTap>> World::liveTaps() const {
  std::vector<std::shared_ptr<SimTap>> result;
  for (const auto& weak : taps_) {
    if (auto tap = weak.lock(); tap && !tap->dead_) result.push_back(std::move(tap));
  }
  return result;
}

Event* World::invoke(SimTap& tap, EventType type, Event* event) {
  EventTapProxy proxy;
  const Micros before = scheduler_.now();
  Event* result = tap.params_.callback(&proxy, type, event, tap.params_.userInfo);
  // The system does not wait for a callback beyond the tap timeout: it disables the tap, lets
  // the event go on as it was, and tells the callback when it next runs.
  if (type != kCGEventTapDisabledByTimeout && type != kCGEventTapDisabledByUserInput &&
      scheduler_.now() - before > answers_.tapTimeout) {
    tap.enabled_ = false;
    tap.pendingNotice_ = kCGEventTapDisabledByTimeout;
    record(
        Happening{.kind = Happening::Kind::tapDisabled, .eventType = kCGEventTapDisabledByTimeout});
    return event;
  }
  return result;
}

void World::deliverNotice(SimTap& tap, EventType notice) {
  tap.pendingNotice_.reset();
  Event event;
  event.type = notice;
  invoke(tap, notice, &event);
}

InputVerdict World::dispatch(Event event) {
  Event* current = &event;
  bool swallowed = false;
  // Secure event input keeps key events from every tap; the taps themselves are not told.
  const bool hidden =
      answers_.secureInput && (event.type == kCGEventKeyDown || event.type == kCGEventKeyUp);
  for (const auto& tap : hidden ? std::vector<std::shared_ptr<SimTap>>{} : liveTaps()) {
    if (tap->dead_ || tap->sourcesAdded_ == 0) continue;
    if (tap->pendingNotice_) deliverNotice(*tap, *tap->pendingNotice_);
    if (tap->dead_ || !tap->enabled_ || !(tap->params_.mask & eventMaskBit(current->type)))
      continue;
    Event* result = invoke(*tap, current->type, current);
    if (tap->params_.options == TapOptions::listenOnly) continue;
    if (!result) {
      swallowed = true;
      break;
    }
    if (result != current) {
      event = *result;  // a tap handed back another event; carry on with a copy of it
      current = &event;
    }
  }
  const InputVerdict verdict = swallowed ? InputVerdict::swallowed : InputVerdict::delivered;
  deliver(*current, verdict);
  return verdict;
}

void World::activateByPress(WindowHandle handle) {
  SimWindow* w = mutableWindow(handle);
  if (!w) return;
  SimProcess* p = mutableProcess(w->app);
  if (!p) return;
  frontmost_ = p->handle;
  p->hidden = false;
  bringToFront(handle);
  p->focused = handle;
}

void World::deliver(const Event& event, InputVerdict verdict) {
  // The application that sees (or would have seen) the event.
  AppHandle receiver = 0;
  const SimWindow* hit = nullptr;
  if (isMouse(event.type)) {
    hit = windowAt(event.location);
    if (hit) receiver = hit->app;
  } else if (frontmost_) {
    receiver = *frontmost_;
  }
  const SimProcess* p = receiver ? process(receiver) : nullptr;
  if (event.type != kCGEventKeyUp) {
    lastVerdict_ = verdict;
    record(Happening{.kind = verdict == InputVerdict::delivered ? Happening::Kind::inputDelivered
                                                                : Happening::Kind::inputSwallowed,
                     .app = receiver,
                     .pid = p ? p->pid() : 0,
                     .eventType = event.type});
  }

  // A press and a release that both reach the application on the same close button close
  // that window; the application forgets a press whose release it never saw.
  const bool onClose = hit && hit->tree.closeButton() &&
                       hit->tree.isInCloseButton(hit->tree.deepestAt(event.location));
  switch (event.type) {
    case kCGEventLeftMouseDown:
      pressedClose_ = verdict == InputVerdict::delivered && onClose ? hit->handle : 0;
      if (verdict == InputVerdict::delivered && hit) {
        // A click activates the window's application and makes that window key, in front.
        const WindowHandle pressed = hit->handle;
        activateByPress(pressed);
      }
      break;
    case kCGEventLeftMouseUp: {
      const WindowHandle pressed = pressedClose_;
      pressedClose_ = 0;
      if (verdict == InputVerdict::delivered && onClose && pressed == hit->handle)
        requestClose(pressed, Happening::CloseSource::click);
      break;
    }
    case kCGEventKeyDown: {
      // Command-W never closes a window the person cannot see.
      const SimWindow* focused = p ? window(p->focused) : nullptr;
      if (verdict == InputVerdict::delivered && focused && isOnScreen(*focused) &&
          isCommandW(event))
        requestClose(focused->handle, Happening::CloseSource::commandW);
      break;
    }
    default:
      break;
  }
}

}  // namespace vespane::desktop
