#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AXElement.hpp"
#include "platform/EventTaps.hpp"
#include "platform/Geometry.hpp"
#include "platform/Logger.hpp"
#include "platform/System.hpp"
#include "platform/Value.hpp"
#include "platform/Workspace.hpp"
#include "rules/AppRule.hpp"

namespace vespane {

// Watches the user close windows of other applications: a mouse tap for the red close button
// and a keyboard tap for Cmd-W. Shared-owned: the owner and queued quit requests hold it
// strongly, deferred checks weakly. Main thread only; nothing here throws.
class CloseMonitor : public std::enable_shared_from_this<CloseMonitor> {
 public:
  // The window whose close button was hit.
  struct Target {
    RunningApplicationRef application;
    AXElement closeButton;
    bool isStandardWindow = false;
    bool isFullScreen = false;
    std::optional<std::uint32_t> windowID;            // only ever present when isFullScreen
    std::optional<std::int64_t> standardWindowCount;  // absent: window list unreadable
  };

  static std::shared_ptr<CloseMonitor> create(const System& system);
  // Stops the monitor first, so no tap can call back into freed memory.
  ~CloseMonitor();

  bool start();
  void stop();
  void retryKeyboard();
  void stopKeyboard();
  void setKeyboardEnabled(bool enabled);
  bool isRunning() const { return eventTap_ != nullptr; }
  bool hasKeyboardTap() const { return keyboardEventTap_ != nullptr; }
  bool keyboardEnabled() const { return keyboardEnabled_; }

  const RuleSet& rules() const { return rules_; }
  void setRules(RuleSet rules) { rules_ = std::move(rules); }

  bool isExempt(const RunningApplication& app) const;

  std::int64_t keyboardRequestID() const { return keyboardRequestID_; }
  std::int64_t fullScreenRequestID() const { return fullScreenRequestID_; }
  const std::optional<Target>& pendingClose() const { return pendingClose_; }
  const std::optional<Target>& pendingFullScreenClose() const { return pendingFullScreenClose_; }

  // The tap callbacks (CGEventTapCallBack); user info is the monitor, not owned.
  static Event* mouseTapCallback(EventTapProxy* proxy, EventType type, Event* event,
                                 void* userInfo);
  static Event* keyboardTapCallback(EventTapProxy* proxy, EventType type, Event* event,
                                    void* userInfo);

  // Event handlers: the event to deliver, or null to swallow it.
  Event* handle(EventType type, Event* event);
  Event* handleKeyboard(EventType type, Event* event);

  // Hit testing.
  std::optional<Target> targetForCloseButton(Point position);

  // Typed reader of one Accessibility attribute: absent on any error or another type.
  std::optional<AXElement> elementAttribute(const std::string& name, const AXElement& element);
  std::optional<std::string> stringAttribute(const std::string& name, const AXElement& element);
  std::optional<std::vector<AXElement>> elementsAttribute(const std::string& name,
                                                          const AXElement& element);
  std::optional<bool> boolAttribute(const std::string& name, const AXElement& element);

  // How many of `windows` have the subrole "AXStandardWindow"; one whose subrole cannot be read
  // does not count. One query per window.
  std::int64_t standardWindowCount(const std::vector<AXElement>& windows);

  // Window census (fresh on every call; absent: the window server's list was unavailable).
  std::optional<std::int64_t> visibleWindowCount(std::int32_t pid);
  // The kept entries share their dictionaries with the window server's answer.
  std::optional<std::vector<Value>> screenSizedWindows(std::int32_t pid, std::uint32_t options);
  std::optional<std::uint32_t> screenSizedWindowID(std::int32_t pid);
  std::optional<std::int64_t> screenSizedWindowCount(std::int32_t pid, std::uint32_t excluding);

  // Deferred checks on the main queue.
  void scheduleKeyboardCheck(RunningApplicationRef app, std::int64_t requestID,
                             std::int64_t attempt, bool sawEmptyWindows);
  void scheduleFullScreenCheck(RunningApplicationRef app, std::uint32_t closingWindowID,
                               std::int64_t requestID, std::int64_t attempt, bool sawNoWindows);

  void requestQuit(const Target& target);

  const Logger& logger() const { return logger_; }

 private:
  // Set on every element before it is queried (single precision, as the Accessibility call takes
  // it): an application that does not answer costs at most this long per query.
  static constexpr float kMessagingTimeout = 0.15f;
  // The hit test looks for the window among the hit element and its first nine ancestors.
  static constexpr int kWalkLimit = 10;

  // Attribute names, made once: the queries pass them by reference on every event.
  static inline const std::string kAXRole{"AXRole"};
  static inline const std::string kAXSubrole{"AXSubrole"};
  static inline const std::string kAXParent{"AXParent"};
  static inline const std::string kAXCloseButton{"AXCloseButton"};
  static inline const std::string kAXFocusedWindow{"AXFocusedWindow"};
  static inline const std::string kAXWindows{"AXWindows"};
  static inline const std::string kAXFullScreen{"AXFullScreen"};
  static inline const std::string kAXPress{"AXPress"};
  static constexpr std::string_view kAXWindow = "AXWindow";
  static constexpr std::string_view kAXStandardWindow = "AXStandardWindow";

  // The items of a value read as a list of elements ("AXWindows"): present only when every item
  // is a non-null element, as a bridging cast would have it; one item of another kind spoils
  // the whole list.
  static const Array* elementList(const Value& value);
  // Generation counters wrap instead of overflowing; done unsigned, so the wrap is defined.
  static void advance(std::int64_t& counter);

  explicit CloseMonitor(const System& system);
  void runKeyboardCheck(const RunningApplicationRef& app, std::int64_t requestID,
                        std::int64_t attempt, bool sawEmptyWindows);
  void runFullScreenCheck(const RunningApplicationRef& app, std::uint32_t closingWindowID,
                          std::int64_t requestID, std::int64_t attempt, bool sawNoWindows);

  System system_;
  Logger logger_;
  EventTapRef eventTap_;
  RunLoopSourceRef runLoopSource_;
  EventTapRef keyboardEventTap_;
  RunLoopSourceRef keyboardRunLoopSource_;
  bool keyboardEnabled_ = false;
  std::int64_t keyboardRequestID_ = 0;
  std::optional<Target> pendingClose_;
  std::optional<Target> pendingFullScreenClose_;
  std::int64_t fullScreenRequestID_ = 0;
  RuleSet rules_;
};

// Pure decisions over census counts.
namespace CloseDecision {
std::optional<std::int64_t> otherWindowCount(const std::optional<std::vector<std::uint32_t>>& ids,
                                             std::optional<std::uint32_t> excluding);
bool shouldQuitAfterFullScreenClose(std::optional<std::int64_t> remainingStandardWindowCount,
                                    std::optional<std::int64_t> remainingVisibleWindowCount,
                                    std::optional<std::int64_t> remainingScreenSizedWindowCount);
}  // namespace CloseDecision

}  // namespace vespane
