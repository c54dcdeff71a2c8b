// The mouse tap's handler: a click on the red close button of an application's last window
// becomes a quit request; a click on a full-screen window's close button starts the deferred
// full-screen checks.

#include <cstdint>

#include "monitor/CloseMonitor.hpp"
#include "platform/Accessibility.hpp"
#include "platform/RunLoop.hpp"

namespace vespane {

namespace {

bool isLastStandardWindow(const CloseMonitor::Target& target) {
  return target.isStandardWindow && target.standardWindowCount == 1;
}

}  // namespace

Event* CloseMonitor::handle(EventType type, Event* event) {
  switch (type) {
    case kCGEventTapDisabledByTimeout:
    case kCGEventTapDisabledByUserInput:
      // The held click is lost: its swallowed button-down was never delivered, so the
      // button-up must not complete it.
      pendingClose_.reset();
      pendingFullScreenClose_.reset();
      if (eventTap_) system_.eventTaps->tapEnable(eventTap_, true);
      return event;

    case kCGEventLeftMouseDown: {
      if (event == nullptr) return event;
      std::optional<Target> target = targetForCloseButton(eventGetLocation(*event));
      if (!target) return event;
      if (target->isFullScreen) {
        // The application closes its full-screen window itself; the checks watch what is left.
        if (!target->isStandardWindow || isExempt(*target->application)) return event;
        pendingFullScreenClose_ = std::move(target);
        return event;
      }
      if (!isLastStandardWindow(*target)) return event;
      if (isExempt(*target->application)) return event;
      pendingClose_ = std::move(target);
      return nullptr;
    }

    case kCGEventLeftMouseDragged:
      pendingFullScreenClose_.reset();
      return pendingClose_ ? nullptr : event;

    case kCGEventLeftMouseUp: {
      if (pendingFullScreenClose_) {
        Target held = std::move(*pendingFullScreenClose_);
        pendingFullScreenClose_.reset();
        if (!held.windowID) return event;
        advance(fullScreenRequestID_);
        logger_.info(
            "close candidate: source=redButton kind=fullScreen pid=%{public}d "
            "windowID=%{public}u",
            {LogArg{held.application->processIdentifier()}, LogArg{*held.windowID}});
        scheduleFullScreenCheck(held.application, *held.windowID, fullScreenRequestID_, 0, false);
        return event;
      }
      if (pendingClose_) {
        Target held = std::move(*pendingClose_);
        pendingClose_.reset();
        // The button-down was swallowed, so the button-up is too, wherever it lands: a release
        // away from the button cancels the click and the window stays.
        if (event == nullptr) return nullptr;
        std::optional<Target> now = targetForCloseButton(eventGetLocation(*event));
        if (now && now->application->isEqual(*held.application) &&
            now->closeButton == held.closeButton && isLastStandardWindow(*now) &&
            !isExempt(*now->application)) {
          requestQuit(held);
        }
        return nullptr;
      }
      return event;
    }

    default:
      return event;
  }
}

void CloseMonitor::requestQuit(const Target& target) {
  // Runs after the tap callback has answered the system; the block keeps the monitor alive.
  system_.mainQueue->async([self = shared_from_this(), target] {
    if (target.application->isTerminated()) return;
    const bool accepted = target.application->terminate();
    self->logger_.info(
        "quit requested: source=redButton kind=standard pid=%{public}d "
        "accepted=%{bool,public}d",
        {LogArg{target.application->processIdentifier()}, LogArg{accepted}});
    // A refusal must not eat the user's click: close the window as the click would have.
    if (!accepted) self->system_.accessibility->performAction(target.closeButton, kAXPress);
  });
}

}  // namespace vespane
