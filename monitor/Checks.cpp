// Deferred close checks: after a close candidate, look at the application again at fixed
// intervals and ask it to quit only when two consecutive looks find no window left.
//
// There is no list of pending checks. A check holds the monitor weakly and the application
// strongly; it ends by itself when the monitor's generation counter has moved on, so a stale
// chain costs one more run at most and then leaves nothing behind.

#include <cstdint>

#include "monitor/CloseMonitor.hpp"
#include "platform/Accessibility.hpp"
#include "platform/RunLoop.hpp"

namespace vespane {

namespace {

constexpr Micros kKeyboardDelay = 150'000;
constexpr Micros kFullScreenFirstDelay = 800'000;
constexpr Micros kFullScreenDelay = 250'000;
// A successor is scheduled only up to these attempts: a keyboard chain ends by 1.2 s after its
// candidate, a full-screen chain by 2.8 s.
constexpr std::int64_t kLastKeyboardAttemptWithSuccessor = 6;
constexpr std::int64_t kLastFullScreenAttemptWithSuccessor = 7;

std::int64_t countOrMinusOne(const std::optional<std::int64_t>& count) {
  return count.value_or(-1);
}

}  // namespace

void CloseMonitor::scheduleKeyboardCheck(RunningApplicationRef app, std::int64_t requestID,
                                         std::int64_t attempt, bool sawEmptyWindows) {
  system_.mainQueue->asyncAfter(kKeyboardDelay, [monitor = weak_from_this(), app = std::move(app),
                                                 requestID, attempt, sawEmptyWindows] {
    if (auto self = monitor.lock()) {
      self->runKeyboardCheck(app, requestID, attempt, sawEmptyWindows);
    }
  });
}

void CloseMonitor::scheduleFullScreenCheck(RunningApplicationRef app, std::uint32_t closingWindowID,
                                           std::int64_t requestID, std::int64_t attempt,
                                           bool sawNoWindows) {
  const Micros delay = attempt == 0 ? kFullScreenFirstDelay : kFullScreenDelay;
  system_.mainQueue->asyncAfter(delay, [monitor = weak_from_this(), app = std::move(app),
                                        closingWindowID, requestID, attempt, sawNoWindows] {
    if (auto self = monitor.lock()) {
      self->runFullScreenCheck(app, closingWindowID, requestID, attempt, sawNoWindows);
    }
  });
}

// True while the held application object still names the process behind its pid; false once it
// ended or the pid was handed to another process, which must never be asked to quit.
static bool stillRunning(Workspace& workspace, const RunningApplication& app) {
  if (app.isTerminated()) return false;
  const RunningApplicationRef current =
      workspace.runningApplicationWithProcessIdentifier(app.processIdentifier());
  return current && current->isEqual(app);
}

void CloseMonitor::runKeyboardCheck(const RunningApplicationRef& app, std::int64_t requestID,
                                    std::int64_t attempt, bool sawEmptyWindows) {
  if (!keyboardEnabled_ || !keyboardEventTap_ || keyboardRequestID_ != requestID) {
    logger_.info("close check cancelled: source=keyboard reason=monitorChanged pid=%{public}d",
                 {LogArg{app->processIdentifier()}});
    return;
  }
  if (!stillRunning(*system_.workspace, *app)) {
    logger_.info("close check cancelled: source=keyboard reason=targetStopped pid=%{public}d",
                 {LogArg{app->processIdentifier()}});
    return;
  }
  if (isExempt(*app)) {
    logger_.info("close check cancelled: source=keyboard reason=ruleChanged pid=%{public}d",
                 {LogArg{app->processIdentifier()}});
    return;
  }

  Accessibility& ax = *system_.accessibility;
  const AXElement appElement = ax.createApplication(app->processIdentifier());
  ax.setMessagingTimeout(appElement, kMessagingTimeout);
  // The status is logged, so the window list is read here rather than through the typed reader;
  // the value passes the same test.
  const AXResult<Value> read = ax.copyAttributeValue(appElement, kAXWindows);
  const Array* windows = nullptr;
  if (read.status == AXError::success && read.value) windows = elementList(*read.value);
  if (windows == nullptr) {
    logger_.info(
        "close check unavailable: source=keyboard pid=%{public}d attempt=%{public}ld "
        "axStatus=%{public}d",
        {LogArg{app->processIdentifier()}, LogArg{attempt},
         LogArg{static_cast<std::int32_t>(read.status)}});
    // An unreadable list says nothing about the window: forget any earlier empty observation.
    if (attempt <= kLastKeyboardAttemptWithSuccessor) {
      scheduleKeyboardCheck(app, requestID, attempt + 1, false);
    }
    return;
  }

  // Every listed window counts, whatever its subrole: a save dialog still holds the application.
  const auto axCount = static_cast<std::int64_t>(windows->size());
  const std::optional<std::int64_t> onscreen = visibleWindowCount(app->processIdentifier());
  const bool empty = axCount == 0 || onscreen == 0;
  logger_.info(
      "close check: source=keyboard pid=%{public}d attempt=%{public}ld ax=%{public}ld "
      "onscreen=%{public}ld empty=%{bool,public}d",
      {LogArg{app->processIdentifier()}, LogArg{attempt}, LogArg{axCount},
       LogArg{countOrMinusOne(onscreen)}, LogArg{empty}});

  if (empty && sawEmptyWindows) {
    const bool accepted = app->terminate();
    logger_.info("quit requested: source=keyboard pid=%{public}d accepted=%{bool,public}d",
                 {LogArg{app->processIdentifier()}, LogArg{accepted}});
    return;
  }
  if (attempt > kLastKeyboardAttemptWithSuccessor) return;
  // A window came back after an empty look (closed and reopened): the application lives on.
  if (sawEmptyWindows && !empty) return;
  scheduleKeyboardCheck(app, requestID, attempt + 1, empty);
}

void CloseMonitor::runFullScreenCheck(const RunningApplicationRef& app,
                                      std::uint32_t closingWindowID, std::int64_t requestID,
                                      std::int64_t attempt, bool sawNoWindows) {
  // Full-screen chains end silently. They depend on the mouse tap only, whichever source
  // started them, so switching Cmd-W off does not stop one.
  if (!eventTap_ || fullScreenRequestID_ != requestID) return;
  if (!stillRunning(*system_.workspace, *app)) return;
  if (isExempt(*app)) return;

  Accessibility& ax = *system_.accessibility;
  const AXElement appElement = ax.createApplication(app->processIdentifier());
  ax.setMessagingTimeout(appElement, kMessagingTimeout);
  std::optional<std::int64_t> standard;
  if (const auto windows = elementsAttribute(kAXWindows, appElement)) {
    standard = standardWindowCount(*windows);
  }
  const std::optional<std::int64_t> onscreen = visibleWindowCount(app->processIdentifier());
  const std::optional<std::int64_t> otherSpaces =
      screenSizedWindowCount(app->processIdentifier(), closingWindowID);
  const bool empty = CloseDecision::shouldQuitAfterFullScreenClose(standard, onscreen, otherSpaces);
  logger_.info(
      "close check: source=fullScreen pid=%{public}d windowID=%{public}u attempt=%{public}ld "
      "ax=%{public}ld onscreen=%{public}ld otherSpaces=%{public}ld empty=%{bool,public}d",
      {LogArg{app->processIdentifier()}, LogArg{closingWindowID}, LogArg{attempt},
       LogArg{countOrMinusOne(standard)}, LogArg{countOrMinusOne(onscreen)},
       LogArg{countOrMinusOne(otherSpaces)}, LogArg{empty}});

  if (empty && sawNoWindows) {
    const bool accepted = app->terminate();
    logger_.info("quit requested: source=fullScreen pid=%{public}d accepted=%{bool,public}d",
                 {LogArg{app->processIdentifier()}, LogArg{accepted}});
    return;
  }
  if (attempt > kLastFullScreenAttemptWithSuccessor) return;
  scheduleFullScreenCheck(app, closingWindowID, requestID, attempt + 1, empty);
}

}  // namespace vespane
