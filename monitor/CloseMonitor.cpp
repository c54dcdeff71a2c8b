#include "monitor/CloseMonitor.hpp"

#include "platform/Accessibility.hpp"
#include "vespane/BuildInfo.hpp"

namespace vespane {

namespace {

// Left button down, up and dragged: 0x46.
constexpr std::uint64_t kMouseEventMask = eventMaskBit(kCGEventLeftMouseDown) |
                                          eventMaskBit(kCGEventLeftMouseUp) |
                                          eventMaskBit(kCGEventLeftMouseDragged);
constexpr std::uint64_t kKeyboardEventMask = eventMaskBit(kCGEventKeyDown);

// Creates, schedules and enables one tap; the pair is empty when creation failed.
std::pair<EventTapRef, RunLoopSourceRef> installTap(EventTaps& taps, std::uint64_t mask,
                                                    EventTapCallBack callback, void* userInfo) {
  EventTapRef tap = taps.tapCreate(TapLocation::session, TapPlacement::headInsert,
                                   TapOptions::defaultTap, mask, callback, userInfo);
  if (!tap) return {};
  RunLoopSourceRef source = taps.createRunLoopSource(tap, 0);
  if (source) taps.addSourceToMainRunLoop(source);
  taps.tapEnable(tap, true);
  return {std::move(tap), std::move(source)};
}

void removeTap(EventTaps& taps, EventTapRef& tap, RunLoopSourceRef& source) {
  if (source) taps.removeSourceFromMainRunLoop(source);
  if (tap) taps.tapEnable(tap, false);
  source.reset();
  tap.reset();
}

}  // namespace

void CloseMonitor::advance(std::int64_t& counter) {
  counter = static_cast<std::int64_t>(static_cast<std::uint64_t>(counter) + 1);
}

std::shared_ptr<CloseMonitor> CloseMonitor::create(const System& system) {
  return std::shared_ptr<CloseMonitor>(new CloseMonitor(system));
}

CloseMonitor::CloseMonitor(const System& system)
    : system_(system), logger_(kVespaneBundleIdentifier, "CloseMonitor", *system.log) {}

// The taps carry a raw pointer to this object; leaving them installed would let the next event
// call into freed memory.
CloseMonitor::~CloseMonitor() {
  stop();
}

bool CloseMonitor::start() {
  if (eventTap_) return false;
  if (!system_.accessibility->isProcessTrusted()) return false;
  auto [tap, source] =
      installTap(*system_.eventTaps, kMouseEventMask, &CloseMonitor::mouseTapCallback, this);
  if (!tap) return false;
  eventTap_ = std::move(tap);
  runLoopSource_ = std::move(source);
  retryKeyboard();
  return true;
}

void CloseMonitor::retryKeyboard() {
  if (!keyboardEnabled_ || !eventTap_ || keyboardEventTap_) return;
  // A failure (Input Monitoring not granted yet) is silent; the owner calls again later.
  auto [tap, source] =
      installTap(*system_.eventTaps, kKeyboardEventMask, &CloseMonitor::keyboardTapCallback, this);
  if (!tap) return;
  keyboardEventTap_ = std::move(tap);
  keyboardRunLoopSource_ = std::move(source);
}

void CloseMonitor::stopKeyboard() {
  advance(keyboardRequestID_);
  removeTap(*system_.eventTaps, keyboardEventTap_, keyboardRunLoopSource_);
}

void CloseMonitor::stop() {
  stopKeyboard();
  removeTap(*system_.eventTaps, eventTap_, runLoopSource_);
  pendingClose_.reset();
  pendingFullScreenClose_.reset();
  advance(fullScreenRequestID_);
}

void CloseMonitor::setKeyboardEnabled(bool enabled) {
  keyboardEnabled_ = enabled;
  if (enabled) {
    retryKeyboard();
  } else {
    stopKeyboard();
  }
}

bool CloseMonitor::isExempt(const RunningApplication& app) const {
  std::optional<std::string> bundleID = app.bundleIdentifier();
  std::optional<std::string> name = app.localizedName();
  // Nothing to tell the application by: never quit what cannot be named in a rule.
  if (!bundleID && !name) return true;
  return isExemptByRules(bundleID, name, rules_);
}

Event* CloseMonitor::mouseTapCallback(EventTapProxy*, EventType type, Event* event,
                                      void* userInfo) {
  if (userInfo == nullptr) return event;
  // Keeps the monitor alive while the handler runs, even if the handler drops the last owner.
  std::shared_ptr<CloseMonitor> self =
      static_cast<CloseMonitor*>(userInfo)->weak_from_this().lock();
  if (!self) return event;
  return self->handle(type, event);
}

Event* CloseMonitor::keyboardTapCallback(EventTapProxy*, EventType type, Event* event,
                                         void* userInfo) {
  if (userInfo == nullptr) return event;
  std::shared_ptr<CloseMonitor> self =
      static_cast<CloseMonitor*>(userInfo)->weak_from_this().lock();
  if (!self) return event;
  return self->handleKeyboard(type, event);
}

}  // namespace vespane
