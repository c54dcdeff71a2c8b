/*
 * Checks how the monitor creates, keeps and removes its mouse and keyboard event taps. Most of the
 * tests that look at creation run in a RecordedWorld, whose monitor reaches the simulated desktop
 * through a recorder, so they can see both what was asked for and what was installed. The mouse
 * tap decides whether the monitor runs; the keyboard tap is optional and can follow later through
 * retryKeyboard. Stopping or destroying the monitor takes both away.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/monitor/MonitorWorld.hpp"

namespace vespane {
namespace {

using desktop::Desktop;
using desktop::InputVerdict;
using desktop::TapKind;
using test::MonitorWorld;

// Passes every call to the world's taps and remembers each creation, so a test can tell how
// many taps were asked for and with what.
class RecordingTaps : public EventTaps {
 public:
  // The arguments of one tapCreate call and whether it gave a tap. The callback is not kept.
  struct Creation {
    TapLocation location;
    TapPlacement placement;
    TapOptions options;
    std::uint64_t mask;
    void* userInfo;
    bool created;
  };

  // The inner taps are held by reference, so they must outlive the recorder.
  explicit RecordingTaps(EventTaps& inner) : inner_(inner) {}

  EventTapRef tapCreate(TapLocation location, TapPlacement placement, TapOptions options,
                        std::uint64_t mask, EventTapCallBack callback, void* userInfo) override {
    EventTapRef tap = inner_.tapCreate(location, placement, options, mask, callback, userInfo);
    // Failed attempts are recorded too. An empty list therefore proves that nothing was even
    // tried, which a count of successes could not.
    creations.push_back({location, placement, options, mask, userInfo, tap != nullptr});
    return tap;
  }
  void tapEnable(const EventTapRef& tap, bool enable) override { inner_.tapEnable(tap, enable); }
  RunLoopSourceRef createRunLoopSource(const EventTapRef& tap, int order) override {
    orders.push_back(order);
    return inner_.createRunLoopSource(tap, order);
  }
  void addSourceToMainRunLoop(const RunLoopSourceRef& s) override {
    inner_.addSourceToMainRunLoop(s);
  }
  void removeSourceFromMainRunLoop(const RunLoopSourceRef& s) override {
    inner_.removeSourceFromMainRunLoop(s);
  }
  bool preflightListenEventAccess() override { return inner_.preflightListenEventAccess(); }
  bool requestListenEventAccess() override { return inner_.requestListenEventAccess(); }
  std::optional<NSEventView> eventWithCGEvent(const Event& e) override {
    return inner_.eventWithCGEvent(e);
  }

  // Counts successful creations only, and only those whose whole mask is equal; a tap asking for
  // one event type more would not count.
  int created(std::uint64_t mask) const {
    int n = 0;
    for (const Creation& c : creations) n += (c.mask == mask && c.created) ? 1 : 0;
    return n;
  }

  std::vector<Creation> creations;
  std::vector<int> orders;

 private:
  EventTaps& inner_;
};

// An event mask sets bit n for event type n: 0x46 is 2 + 4 + 64, so types 1, 2 and 6, and 1024 is
// bit 10, so type 10.
constexpr std::uint64_t kMouseMask = 0x46;
constexpr std::uint64_t kKeyMask = 1024;

// A world whose monitor reaches the taps through a recorder.
struct RecordedWorld : MonitorWorld {
  // The base class is built first, so its desktop is there to supply the real taps. The monitor is
  // then replaced by one created from a System whose eventTaps points to the recorder.
  RecordedWorld() : taps(*desktop.programSystem().eventTaps) {
    System system = desktop.programSystem();
    system.eventTaps = &taps;
    monitor = CloseMonitor::create(system);
  }
  // The monitor belongs to the base class, which is destroyed after this class's own members.
  // Without the reset it would remove its taps through a recorder that no longer exists.
  ~RecordedWorld() { monitor.reset(); }  // before the recorder goes
  RecordingTaps taps;
};

TEST(CloseMonitorTapsTest, StartCreatesActiveSessionTapsForTheRightEvents) {
  RecordedWorld w;
  ASSERT_TRUE(w.startMonitor(/*keyboard=*/true));
  ASSERT_EQ(w.taps.creations.size(), 2u);
  for (const auto& c : w.taps.creations) {
    EXPECT_EQ(c.location, TapLocation::session);
    EXPECT_EQ(c.placement, TapPlacement::headInsert);
    EXPECT_EQ(c.options, TapOptions::defaultTap);  // a listen-only tap could not swallow
    // The callbacks get the monitor through this raw pointer, so the taps must be gone before the
    // monitor is.
    EXPECT_EQ(c.userInfo, w.monitor.get());
  }
  // The order is fixed: the mouse tap comes first, then the keyboard one.
  EXPECT_EQ(w.taps.creations[0].mask, kMouseMask);
  EXPECT_EQ(w.taps.creations[1].mask, kKeyMask);
  EXPECT_EQ(w.taps.orders, (std::vector<int>{0, 0}));
  EXPECT_TRUE(w.monitor->isRunning());
  EXPECT_TRUE(w.desktop.tapExists(TapKind::mouse));
  EXPECT_TRUE(w.desktop.tapExists(TapKind::keyboard));
}

TEST(CloseMonitorTapsTest, SecondStartReturnsFalseAndKeepsOneMouseTap) {
  RecordedWorld w;
  ASSERT_TRUE(w.startMonitor());
  // False here means that nothing new was started, not that the monitor is stopped; isRunning
  // tells the two apart.
  EXPECT_FALSE(w.monitor->start());
  EXPECT_EQ(w.taps.created(kMouseMask), 1);
  EXPECT_TRUE(w.monitor->isRunning());
}

TEST(CloseMonitorTapsTest, StartWithoutTrustCreatesNothingEvenWithKeyboardWanted) {
  RecordedWorld w;
  // Input monitoring is granted and the keyboard is wanted, so the accessibility trust that this
  // test never grants is what holds start back.
  w.desktop.setInputMonitoring(Desktop::Grant::on);
  w.monitor->setKeyboardEnabled(true);
  EXPECT_FALSE(w.monitor->start());
  EXPECT_TRUE(w.taps.creations.empty());
  EXPECT_FALSE(w.monitor->isRunning());
  EXPECT_FALSE(w.desktop.tapExists(TapKind::mouse));
  EXPECT_FALSE(w.desktop.tapExists(TapKind::keyboard));
}

TEST(CloseMonitorTapsTest, FailedMouseTapLeavesTheMonitorStoppedAndSkipsTheKeyboard) {
  RecordedWorld w;
  w.desktop.setTapCreateFails(TapKind::mouse, true);
  EXPECT_FALSE(w.startMonitor(/*keyboard=*/true));
  EXPECT_FALSE(w.monitor->isRunning());
  EXPECT_EQ(w.taps.created(kKeyMask), 0);
  EXPECT_FALSE(w.desktop.tapExists(TapKind::keyboard));

  w.desktop.setTapCreateFails(TapKind::mouse, false);
  // The failed start leaves the monitor able to start again, and the wish for the keyboard
  // survives: it is not set a second time.
  EXPECT_TRUE(w.monitor->start());
  EXPECT_TRUE(w.monitor->hasKeyboardTap());
}

TEST(CloseMonitorTapsTest, KeyboardEnabledWhileStoppedWaitsForStart) {
  RecordedWorld w;
  w.desktop.setAccessibilityTrusted(true);
  w.desktop.setInputMonitoring(Desktop::Grant::on);
  w.monitor->setKeyboardEnabled(true);
  EXPECT_FALSE(w.desktop.tapExists(TapKind::keyboard));
  EXPECT_TRUE(w.taps.creations.empty());

  EXPECT_TRUE(w.monitor->start());
  EXPECT_TRUE(w.desktop.tapExists(TapKind::mouse));
  EXPECT_TRUE(w.desktop.tapExists(TapKind::keyboard));
}

// Each case blocks the keyboard tap in one way, then lifts that same block. Until then
// retryKeyboard changes nothing and the monitor runs on its mouse tap.
TEST(CloseMonitorTapsTest, RetryKeyboardCreatesTheTapOnceItCan) {
  struct Case {
    const char* name;
    void (*block)(Desktop&);
    void (*unblock)(Desktop&);
  };
  const Case cases[] = {
      {"input monitoring missing", [](Desktop& d) { d.setInputMonitoring(Desktop::Grant::off); },
       [](Desktop& d) { d.setInputMonitoring(Desktop::Grant::on); }},
      {"creation fails", [](Desktop& d) { d.setTapCreateFails(TapKind::keyboard, true); },
       [](Desktop& d) { d.setTapCreateFails(TapKind::keyboard, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedWorld w;
    w.desktop.setAccessibilityTrusted(true);
    w.desktop.setInputMonitoring(Desktop::Grant::on);
    // Must follow the grants above, or switching input monitoring on would undo the first case's
    // block.
    c.block(w.desktop);
    w.monitor->setKeyboardEnabled(true);
    ASSERT_TRUE(w.monitor->start());  // the mouse tap does not depend on the keyboard one
    EXPECT_FALSE(w.monitor->hasKeyboardTap());
    w.monitor->retryKeyboard();
    EXPECT_FALSE(w.monitor->hasKeyboardTap());

    c.unblock(w.desktop);
    w.monitor->retryKeyboard();
    EXPECT_TRUE(w.monitor->hasKeyboardTap());
    EXPECT_TRUE(w.desktop.tapExists(TapKind::keyboard));
    w.monitor->retryKeyboard();  // present already: nothing new
    // One success in all: failed attempts are not counted, and the last retry found a tap in
    // place.
    EXPECT_EQ(w.taps.created(kKeyMask), 1);
  }
}

// Cancelling shows as each request number rising by one, even though no tap or candidate existed.
TEST(CloseMonitorTapsTest, StopOnAStoppedMonitorStillCancelsChecks) {
  MonitorWorld w;
  const std::int64_t keyboard = w.monitor->keyboardRequestID();
  const std::int64_t fullScreen = w.monitor->fullScreenRequestID();
  w.monitor->stop();
  EXPECT_EQ(w.monitor->keyboardRequestID(), keyboard + 1);
  EXPECT_EQ(w.monitor->fullScreenRequestID(), fullScreen + 1);
  EXPECT_FALSE(w.monitor->pendingClose());
  EXPECT_FALSE(w.monitor->pendingFullScreenClose());
}

TEST(CloseMonitorTapsTest, StopRemovesBothTapsAndDropsHeldCandidates) {
  MonitorWorld w;
  auto notes = w.app("Notes", "com.example.Notes");
  auto note = w.window(notes);
  auto movies = w.app("Movies", "com.example.Movies");
  desktop::WindowParams fullscreen;
  fullscreen.fullscreen = true;
  auto movie = w.window(movies, fullscreen);
  ASSERT_TRUE(w.startMonitor(/*keyboard=*/true));

  // Hold a full-screen press, then a standard one.
  w.desktop.press(w.at(movie));
  ASSERT_TRUE(w.monitor->pendingFullScreenClose());
  w.desktop.windows().focus(note);
  w.desktop.press(w.at(note));
  ASSERT_TRUE(w.monitor->pendingClose());

  w.monitor->stop();
  EXPECT_FALSE(w.monitor->isRunning());
  EXPECT_FALSE(w.monitor->hasKeyboardTap());
  EXPECT_FALSE(w.desktop.tapExists(TapKind::mouse));
  EXPECT_FALSE(w.desktop.tapExists(TapKind::keyboard));
  EXPECT_FALSE(w.monitor->pendingClose());
  EXPECT_FALSE(w.monitor->pendingFullScreenClose());
  // With the taps gone, the release of a press made earlier reaches the application instead of
  // being swallowed.
  EXPECT_EQ(w.desktop.release(w.at(note)), InputVerdict::delivered);
}

TEST(CloseMonitorTapsTest, DisablingTheKeyboardCancelsChecksWithOrWithoutATap) {
  // The first pass never starts the monitor, so withTap is also the expected running state at the
  // end.
  for (bool withTap : {false, true}) {
    SCOPED_TRACE(withTap ? "with a keyboard tap" : "without a keyboard tap");
    MonitorWorld w;
    if (withTap) {
      ASSERT_TRUE(w.startMonitor(/*keyboard=*/true));
    }
    const std::int64_t before = w.monitor->keyboardRequestID();
    w.monitor->setKeyboardEnabled(false);
    EXPECT_EQ(w.monitor->keyboardRequestID(), before + 1);
    EXPECT_FALSE(w.monitor->keyboardEnabled());
    EXPECT_FALSE(w.desktop.tapExists(TapKind::keyboard));
    EXPECT_EQ(w.monitor->isRunning(), withTap);  // the mouse tap stays
  }
}

// Both callbacks get all four types, including ones meant for the other tap, and must hand back
// the very same event pointer.
TEST(CloseMonitorTapsTest, CallbacksWithoutUserInfoReturnTheEventUnchanged) {
  const EventType types[] = {kCGEventLeftMouseDown, kCGEventLeftMouseUp, kCGEventKeyDown,
                             kCGEventTapDisabledByTimeout};
  for (EventType type : types) {
    SCOPED_TRACE(type);
    Event event;
    event.type = type;
    EXPECT_EQ(CloseMonitor::mouseTapCallback(nullptr, type, &event, nullptr), &event);
    EXPECT_EQ(CloseMonitor::keyboardTapCallback(nullptr, type, &event, nullptr), &event);
  }
}

// A destroyed monitor leaves no tap installed: the next click or key must not call into freed
// memory.
TEST(CloseMonitorTapsTest, DestroyingARunningMonitorRemovesItsTaps) {
  MonitorWorld w;
  auto notes = w.app("Notes", "com.example.Notes");
  auto note = w.window(notes);
  w.desktop.windows().focus(note);
  ASSERT_TRUE(w.startMonitor(/*keyboard=*/true));
  ASSERT_TRUE(w.desktop.tapExists(TapKind::keyboard));

  w.monitor.reset();

  EXPECT_FALSE(w.desktop.tapExists(TapKind::mouse));
  EXPECT_FALSE(w.desktop.tapExists(TapKind::keyboard));
  EXPECT_EQ(w.desktop.press(w.at(note)), InputVerdict::delivered);
  EXPECT_EQ(w.desktop.release(w.at(note)), InputVerdict::delivered);
  EXPECT_EQ(w.desktop.key(kModifierCommand, "w", false), InputVerdict::delivered);
  // Moves the clock on so that work still scheduled falls due while the monitor is gone.
  w.desktop.advance(fromSeconds(2));
}

}  // namespace
}  // namespace vespane
