// Input: events pass the program's event taps in creation order, then reach the application.
// Every rule of taps and of what a delivered event does lives here.

#include <algorithm>
#include <cctype>
#include <utility>

#include "desktop/World.hpp"

namespace vespane::desktop {

namespace {

bool isMouse(EventType t) {
  return t == kCGEventLeftMouseDown || t == kCGEventLeftMouseUp || t == kCGEventLeftMouseDragged;
}

// Command and W with exactly these of Shift, Control and Option down (caps lock and fn may be).
bool isCommandW(const Event& e, std::uint64_t alsoDown) {
  const std::uint64_t f = e.flags;
  if (!(f & kModifierCommand)) return false;
  if ((f & (kModifierShift | kModifierControl | kModifierOption)) != alsoDown) return false;
  if (e.isRepeat) return false;
  return e.characters.size() == 1 &&
         std::tolower(static_cast<unsigned char>(e.characters[0])) == 'w';
}

// Escape alone (caps lock and fn leave it what it is).
bool isEscape(const Event& e) {
  constexpr std::uint64_t kOthers =
      kModifierCommand | kModifierShift | kModifierControl | kModifierOption;
  return e.characters == "\x1b" && !(e.flags & kOthers);
}

// Whether the application's menus hold a Close item that Command-W chooses.
bool hasCloseItem(const SimProcess& p) {
  return p.params.hasCloseItem ? p.params.hasCloseItem() : p.params.closeItem;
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
    journal_.record(Happening{.kind = Happening::Kind::tapDisabled, .eventType = reason});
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
    journal_.record(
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
  SimWindow* w = windows_.mutableWindow(handle);
  if (!w) return;
  SimProcess* p = processes_.mutableProcess(w->app);
  if (!p) return;
  processes_.frontmost_ = p->handle;
  p->hidden = false;
  windows_.bringToFront(handle);
  p->focused = handle;
}

void World::deliver(const Event& event, InputVerdict verdict) {
  // The application that sees (or would have seen) the event.
  AppHandle receiver = 0;
  const SimWindow* hit = nullptr;
  if (isMouse(event.type)) {
    hit = windows_.windowAt(event.location);
    if (hit) receiver = hit->app;
  } else if (processes_.frontmost_) {
    receiver = *processes_.frontmost_;
  }
  const SimProcess* p = receiver ? processes_.process(receiver) : nullptr;
  if (event.type != kCGEventKeyUp) {
    lastVerdict_ = verdict;
    journal_.record(Happening{.kind = verdict == InputVerdict::delivered
                                          ? Happening::Kind::inputDelivered
                                          : Happening::Kind::inputSwallowed,
                              .app = receiver,
                              .pid = p ? p->pid() : 0,
                              .eventType = event.type});
  }

  // A press and a release that both reach the application on the same title-bar button act on
  // that window; the application forgets a press whose release it never saw.
  const bool delivered = verdict == InputVerdict::delivered;
  switch (event.type) {
    case kCGEventLeftMouseDown:
      pressedButton_.reset();
      titleDrag_.reset();
      if (!delivered || !hit) break;
      if (const auto button = hit->tree.buttonAt(event.location)) {
        // Title-bar buttons work on inactive windows: nothing comes forward.
        pressedButton_ = PressedButton{hit->handle, *button};
        break;
      }
      if (hit->tree.isOnTitleBar(event.location) && !hit->params.fullscreen)
        titleDrag_ = TitleDrag{hit->handle, event.location, hit->frame};
      // A click activates the window's application and makes that window key, in front.
      activateByPress(hit->handle);
      break;
    case kCGEventLeftMouseDragged:
      if (delivered && titleDrag_) dragTitleTo(event.location);
      break;
    case kCGEventLeftMouseUp: {
      const std::optional<PressedButton> pressed = std::exchange(pressedButton_, std::nullopt);
      if (titleDrag_) dropTitleDrag(event.location);
      if (delivered && pressed && hit && hit->handle == pressed->window &&
          hit->tree.buttonAt(event.location) == std::optional(pressed->button))
        pressButton(pressed->window, pressed->button);
      break;
    }
    case kCGEventKeyDown: {
      if (!delivered || !p) break;
      const SimWindow* focused = windows_.window(p->focused);
      if (isEscape(event) && !p->isProgram) {
        // A document application's save sheet is cancelled by Escape.
        if (focused && focused->sheet) windows_.dismissSheet(focused->handle);
        break;
      }
      // The program's main menu has no Close item, and Command-Option-W is the Close All
      // that only applications with a Close item have.
      if (!hasCloseItem(*p)) break;
      // Command-W never closes a window the person cannot see.
      if (isCommandW(event, 0) && focused && windows_.isOnScreen(*focused))
        windows_.requestClose(focused->handle, Happening::CloseSource::commandW);
      if (isCommandW(event, kModifierOption) && !p->isProgram) closeAllByKey(*p);
      break;
    }
    default:
      break;
  }
}

void World::closeAllByKey(const SimProcess& p) {
  std::vector<WindowHandle> asked;
  for (const SimWindow* w : windows_.windowsFrontToBack()) {
    if (w->app == p.handle && w->params.kind == WindowKind::standard && windows_.isOnScreen(*w))
      asked.push_back(w->handle);
  }
  // Each window still open when its turn comes, with a close button that is enabled then.
  for (WindowHandle h : asked) {
    const SimWindow* w = windows_.window(h);
    if (w && windows_.isButtonEnabled(*w, ElementNode::Part::closeButton))
      windows_.requestClose(h, Happening::CloseSource::closeAll);
  }
}

}  // namespace vespane::desktop
