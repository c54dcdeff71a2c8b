#include "monitor/CloseMonitor.hpp"
#include "platform/Accessibility.hpp"

// Close-button hit testing. It runs inside the mouse tap callback while the system holds the
// user's click back, so every element queried first gets a short messaging timeout: an
// application that does not answer costs at most that long per query.

namespace vespane {

std::optional<CloseMonitor::Target> CloseMonitor::targetForCloseButton(Point position) {
  Accessibility& ax = *system_.accessibility;

  AXElement systemWide = ax.createSystemWide();
  ax.setMessagingTimeout(systemWide, kMessagingTimeout);
  AXResult<AXElement> hitResult = ax.copyElementAtPosition(
      systemWide, static_cast<float>(position.x), static_cast<float>(position.y));
  if (hitResult.status != AXError::success || !hitResult.value || hitResult.value->isNull()) {
    return std::nullopt;
  }
  AXElement hit = *hitResult.value;
  ax.setMessagingTimeout(hit, kMessagingTimeout);

  // Walk up to the window, remembering the way: the close button must be on it.
  std::vector<AXElement> visited;
  std::optional<AXElement> window;
  AXElement current = hit;
  for (int pass = 1; pass <= kWalkLimit; ++pass) {
    visited.push_back(current);
    if (stringAttribute(kAXRole, current) == kAXWindow) {
      window = current;
      break;
    }
    if (pass == kWalkLimit) return std::nullopt;  // its parent could not be the window anyway
    std::optional<AXElement> parent = elementAttribute(kAXParent, current);
    if (!parent) return std::nullopt;
    current = std::move(*parent);
  }
  if (!window) return std::nullopt;

  std::optional<AXElement> closeButton = elementAttribute(kAXCloseButton, *window);
  if (!closeButton) return std::nullopt;
  // The button itself or anything inside it; title, toolbar and content never reach it.
  bool onCloseButton = false;
  for (const AXElement& element : visited) {
    if (element == *closeButton) {
      onCloseButton = true;
      break;
    }
  }
  if (!onCloseButton) return std::nullopt;

  ax.setMessagingTimeout(*window, kMessagingTimeout);
  AXResult<std::int32_t> pidResult = ax.getPid(*window);
  if (pidResult.status != AXError::success || !pidResult.value) return std::nullopt;
  std::int32_t pid = *pidResult.value;

  RunningApplicationRef application =
      system_.workspace->runningApplicationWithProcessIdentifier(pid);
  if (!application) return std::nullopt;
  // The program's own windows (exceptions, About) close as usual.
  RunningApplicationRef self = system_.workspace->currentApplication();
  if (self && application->isEqual(*self)) return std::nullopt;

  Target target;
  target.application = std::move(application);
  target.closeButton = std::move(*closeButton);

  AXElement applicationElement = ax.createApplication(pid);
  ax.setMessagingTimeout(applicationElement, kMessagingTimeout);
  if (const auto windows = elementsAttribute(kAXWindows, applicationElement)) {
    target.standardWindowCount = standardWindowCount(*windows);
  }

  target.isFullScreen = boolAttribute(kAXFullScreen, *window).value_or(false);
  target.isStandardWindow = stringAttribute(kAXSubrole, *window) == kAXStandardWindow;
  if (target.isFullScreen) target.windowID = screenSizedWindowID(pid);
  return target;
}

}  // namespace vespane
