// The keyboard tap's handler: Cmd-W on an application's last window becomes a close candidate
// followed by deferred checks. The key always reaches the application, which closes the window
// itself; nothing here waits for that.

#include <cstdint>
#include <string>

#include "monitor/CloseMonitor.hpp"
#include "platform/Accessibility.hpp"

namespace vespane {

namespace {

constexpr std::uint64_t kDecidingModifiers =
    kModifierShift | kModifierControl | kModifierOption | kModifierCommand;
// Caps lock, the numeric pad, help and fn are left out on purpose: Cmd-W typed with caps lock on
// or with fn held still closes the window.
bool isCommandOnly(std::uint64_t modifierFlags) {
  return (modifierFlags & kDecidingModifiers) == kModifierCommand;
}

// The character, not the key code, so the test follows the keyboard layout. Only "W" and "w"
// lower-case to "w".
bool isW(const std::optional<std::string>& characters) {
  return characters && characters->size() == 1 &&
         ((*characters)[0] == 'w' || (*characters)[0] == 'W');
}

}  // namespace

Event* CloseMonitor::handleKeyboard(EventType type, Event* event) {
  if (type == kCGEventTapDisabledByTimeout || type == kCGEventTapDisabledByUserInput) {
    if (keyboardEventTap_) system_.eventTaps->tapEnable(keyboardEventTap_, true);
    return event;
  }
  if (type != kCGEventKeyDown || event == nullptr) return event;

  const std::optional<NSEventView> key = system_.eventTaps->eventWithCGEvent(*event);
  if (!key || key->isARepeat) return event;
  if (!isCommandOnly(key->modifierFlags) || !isW(key->charactersIgnoringModifiers)) return event;

  const RunningApplicationRef front = system_.workspace->frontmostApplication();
  if (!front) return event;
  const RunningApplicationRef self = system_.workspace->currentApplication();
  if (self && front->isEqual(*self)) return event;

  const std::int32_t pid = front->processIdentifier();
  Accessibility& ax = *system_.accessibility;
  const AXElement appElement = ax.createApplication(pid);
  ax.setMessagingTimeout(appElement, kMessagingTimeout);

  const std::optional<AXElement> focused = elementAttribute(kAXFocusedWindow, appElement);
  if (!focused) return event;
  if (stringAttribute(kAXSubrole, *focused) != kAXStandardWindow) return event;

  const std::optional<std::vector<AXElement>> windows = elementsAttribute(kAXWindows, appElement);
  if (!windows) return event;
  bool listed = false;
  for (const AXElement& window : *windows) {
    if (window == *focused) {
      listed = true;
      break;
    }
  }
  if (!listed) return event;

  const bool fullScreen = boolAttribute(kAXFullScreen, *focused) == true;
  if (!fullScreen) {
    if (standardWindowCount(*windows) != 1) return event;
    if (isExempt(*front)) return event;
    const std::optional<std::int64_t> visible = visibleWindowCount(pid);
    if (!visible || *visible < 1) return event;
    advance(keyboardRequestID_);
    logger_.info("close candidate: source=keyboard kind=standard pid=%{public}d", {LogArg{pid}});
    scheduleKeyboardCheck(front, keyboardRequestID_, 0, false);
    return event;
  }

  // A full-screen window may close while the application keeps other windows; the checks count
  // what is left, here and on other Spaces.
  if (isExempt(*front)) return event;
  const std::optional<std::int64_t> visible = visibleWindowCount(pid);
  if (!visible || *visible < 1) return event;
  const std::optional<std::uint32_t> windowID = screenSizedWindowID(pid);
  if (!windowID) return event;
  advance(fullScreenRequestID_);
  logger_.info(
      "close candidate: source=keyboard kind=fullScreen pid=%{public}d windowID=%{public}u",
      {LogArg{pid}, LogArg{*windowID}});
  scheduleFullScreenCheck(front, *windowID, fullScreenRequestID_, 0, false);
  return event;
}

}  // namespace vespane
