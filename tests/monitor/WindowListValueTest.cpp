// The "AXWindows" value is read in four places (the hit test, the keyboard handler and both
// deferred checks); all four must agree on what counts as a list of windows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/MemoryLogSink.hpp"
#include "platform/Accessibility.hpp"
#include "tests/monitor/MonitorWorld.hpp"

namespace vespane {
namespace {

// The world's Accessibility service, except that an application's "AXWindows" list gets a null
// item appended while `spoil` is set: a list no bridging cast would accept.
class NullItemAccessibility : public Accessibility {
 public:
  explicit NullItemAccessibility(Accessibility& inner) : inner_(inner) {}

  bool isProcessTrusted() override { return inner_.isProcessTrusted(); }
  bool isProcessTrustedWithOptions(const Dictionary& options) override {
    return inner_.isProcessTrustedWithOptions(options);
  }
  AXElement createSystemWide() override { return inner_.createSystemWide(); }
  AXElement createApplication(std::int32_t pid) override { return inner_.createApplication(pid); }
  AXError setMessagingTimeout(const AXElement& element, float seconds) override {
    return inner_.setMessagingTimeout(element, seconds);
  }
  AXResult<AXElement> copyElementAtPosition(const AXElement& application, float x,
                                            float y) override {
    return inner_.copyElementAtPosition(application, x, y);
  }
  AXResult<Value> copyAttributeValue(const AXElement& element,
                                     const std::string& attribute) override {
    AXResult<Value> result = inner_.copyAttributeValue(element, attribute);
    const Array* items = result.value ? result.value->asArray() : nullptr;
    if (!spoil || attribute != "AXWindows" || !items) return result;
    Array spoilt(items->begin(), items->end());
    spoilt.emplace_back(AXElement());
    return {AXError::success, Value(std::move(spoilt))};
  }
  AXResult<std::int32_t> getPid(const AXElement& element) override {
    return inner_.getPid(element);
  }
  AXError performAction(const AXElement& element, const std::string& action) override {
    return inner_.performAction(element, action);
  }

  bool spoil = true;

 private:
  Accessibility& inner_;
};

struct NullItemWorld : test::MonitorWorld {
  NullItemAccessibility ax{*desktop.programSystem().accessibility};

  NullItemWorld() {
    System system = desktop.programSystem();
    system.accessibility = &ax;
    monitor = CloseMonitor::create(system);
    EXPECT_TRUE(startMonitor(/*keyboard=*/true));
  }
  ~NullItemWorld() { monitor.reset(); }
};

TEST(WindowListValueTest, ANullItemMakesTheListUnreadableForEveryReader) {
  NullItemWorld w;
  // Keeps its window through Cmd-W, so every reader sees the same application.
  const desktop::AppHandle notes =
      w.app("Notes", "com.example.Notes", desktop::AppParams{.onClose = desktop::OnClose::keep});
  const desktop::WindowHandle n1 = w.window(notes);
  w.desktop.windows().focus(n1);

  const auto target = w.hitTest(n1);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->standardWindowCount, std::nullopt);

  w.desktop.key(kModifierCommand, "w", false);
  EXPECT_EQ(w.monitor->keyboardRequestID(), 0) << "a Cmd-W candidate from an unreadable list";

  w.monitor->scheduleKeyboardCheck(w.running(notes), w.monitor->keyboardRequestID(), 7, false);
  w.monitor->scheduleFullScreenCheck(w.running(notes), 4242, w.monitor->fullScreenRequestID(), 8,
                                     false);
  w.desktop.advance(fromSeconds(1));
  EXPECT_EQ(w.desktop.log().messages("CloseMonitor"),
            (std::vector<std::string>{
                "close check unavailable: source=keyboard pid=501 attempt=7 axStatus=0",
                "close check: source=fullScreen pid=501 windowID=4242 attempt=8 ax=-1 "
                "onscreen=1 otherSpaces=0 empty=false"}));

  // The same application with a sound list: each reader sees its window.
  w.ax.spoil = false;
  EXPECT_EQ(w.hitTest(n1)->standardWindowCount, 1);
}

}  // namespace
}  // namespace vespane
