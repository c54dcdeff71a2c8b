/*
 * Builds a small simulated desktop for each scenario, asks the monitor to count windows or name a
 * screen-sized one, and compares the answer with the expected one. The monitor's answers are
 * optionals: zero means the window list was read and nothing matched, while an empty optional
 * means the question could not be answered. Faults are injected into single fields or into the
 * whole list to show which of them cost one window and which cost the entire answer.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/monitor/MonitorWorld.hpp"

namespace vespane {
namespace {

using desktop::AppHandle;
using desktop::WindowHandle;
using desktop::WindowParams;
using test::MonitorWorld;

TEST(CensusCountsTest, VisibleWindowsAreTheApplicationsOnScreenWindowsAtLayerZero) {
  struct Case {
    const char* name;
    std::function<void(MonitorWorld&, AppHandle)> build;
    // An empty value stands for "not known" and must stay distinct from 0, which the cases without
    // a matching window expect.
    std::optional<std::int64_t> visible;
  };
  const Case cases[] = {
      {"one window", [](MonitorWorld& w, AppHandle a) { w.window(a); }, 1},
      {"no window", [](MonitorWorld&, AppHandle) {}, 0},
      {"only window minimized",
       [](MonitorWorld& w, AppHandle a) { w.desktop.windows().setMinimized(w.window(a), true); },
       0},
      {"only window hidden",
       [](MonitorWorld& w, AppHandle a) {
         w.window(a);
         w.desktop.processes().setHidden(a, true);
       },
       0},
      {"only window on another Space",
       [](MonitorWorld& w, AppHandle a) {
         WindowParams s;
         s.space = 2;
         w.window(a, s);
       },
       0},
      {"window at another layer",
       [](MonitorWorld& w, AppHandle a) {
         WindowParams s;
         s.layer = 3;
         w.window(a, s);
       },
       0},
      {"tiny transparent window",
       [](MonitorWorld& w, AppHandle a) {
         WindowParams s;
         // Four square points at zero alpha still count as 1, because this count applies no size
         // or transparency rule, unlike the screen-sized one.
         s.frame = Rect{{5, 5}, {2, 2}};
         s.alpha = 0;
         w.window(a, s);
       },
       1},
      {"three windows and another app's",
       [](MonitorWorld& w, AppHandle a) {
         w.window(a);
         w.window(a);
         w.window(a);
         w.window(w.app("Other"));
       },
       3},
      {"owner of another type",
       [](MonitorWorld& w, AppHandle a) {
         // The fault hits the first of two windows, so the expected 1 shows that an unreadable
         // owner drops that entry alone and leaves the rest of the list usable.
         w.desktop.windows().setFieldFault(w.window(a), "kCGWindowOwnerPID",
                                           desktop::FieldFault::badType);
         w.window(a);
       },
       1},
      {"layer missing",
       [](MonitorWorld& w, AppHandle a) {
         // A missing layer is not taken as layer zero: the window drops out and the count is a
         // known 0.
         w.desktop.windows().setFieldFault(w.window(a), "kCGWindowLayer",
                                           desktop::FieldFault::missing);
       },
       0},
      {"window list unavailable",
       [](MonitorWorld& w, AppHandle a) {
         w.window(a);
         w.desktop.setWindowListFailure(std::nullopt);
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case keeps windows, hidden applications and list failures from reaching
    // the next one.
    MonitorWorld w;
    AppHandle app = w.app("Notes");
    c.build(w, app);
    EXPECT_EQ(w.monitor->visibleWindowCount(w.pid(app)), c.visible);
  }
}

TEST(CensusCountsTest, ScreenSizedCountSpansSpacesAndLeavesOutTheClosingWindow) {
  MonitorWorld w;
  AppHandle app = w.app("Player");
  WindowParams fullscreen;
  fullscreen.fullscreen = true;
  WindowHandle first = w.window(app, fullscreen);   // its own Space
  WindowHandle second = w.window(app, fullscreen);  // another Space, now current
  w.window(app);                                    // an ordinary window is never counted
  const std::int32_t pid = w.pid(app);

  // The ID lookup sees the current Space only, whereas the counts below also include the window
  // left on the other Space.
  EXPECT_EQ(w.monitor->screenSizedWindowID(pid), w.number(second));  // only one on screen
  EXPECT_EQ(w.monitor->screenSizedWindowCount(pid, w.number(second)), 1);
  EXPECT_EQ(w.monitor->screenSizedWindowCount(pid, w.number(first)), 1);
  // Number 1 matches neither window, so nothing is left out and both full-screen windows count.
  EXPECT_EQ(w.monitor->screenSizedWindowCount(pid, 1), 2);

  w.desktop.windows().close(first);
  EXPECT_EQ(w.monitor->screenSizedWindowCount(pid, w.number(second)), 0);
}

// A screen-sized window without a readable number might be the very one to leave out, so any count
// would be a guess and the answer is absent.
TEST(CensusCountsTest, ScreenSizedCountIsUnknownWhenAnyOfItsWindowsLacksANumber) {
  struct Case {
    const char* name;
    bool onScreenSized;
    bool missing;
    std::optional<std::int64_t> count;
  };
  const Case cases[] = {
      {"missing on a screen-sized window", true, true, std::nullopt},
      {"another type on a screen-sized window", true, false, std::nullopt},
      {"missing on a small window", false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorWorld w;
    AppHandle app = w.app("Player");
    WindowHandle big = w.window(app, Rect{{0, 0}, {1440, 900}});
    WindowHandle bigToo = w.window(app, Rect{{0, 0}, {1440, 900}});
    WindowHandle small = w.window(app, Rect{{0, 0}, {300, 200}});
    // With the fault on the small window the answer stays 1: big is left out by its number, bigToo
    // counts, and the small one fails the size test, so its number does not matter.
    w.desktop.windows().setFieldFault(
        c.onScreenSized ? bigToo : small, "kCGWindowNumber",
        c.missing ? desktop::FieldFault::missing : desktop::FieldFault::badType);
    EXPECT_EQ(w.monitor->screenSizedWindowCount(w.pid(app), w.number(big)), c.count);
  }
}

TEST(CensusCountsTest, ScreenSizedTestSkipsWindowsWithUnreadableFields) {
  struct Case {
    const char* key;
    bool missing;
  };
  const Case cases[] = {
      {"kCGWindowOwnerPID", true}, {"kCGWindowLayer", false}, {"kCGWindowAlpha", true},
      {"kCGWindowAlpha", false},   {"kCGWindowBounds", true}, {"kCGWindowBounds", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.missing ? " missing" : " of another type"));
    MonitorWorld w;
    AppHandle app = w.app("Player");
    WindowHandle back = w.window(app, Rect{{0, 0}, {1440, 900}});
    WindowHandle front = w.window(app, Rect{{0, 0}, {1440, 900}});
    // The fault goes on the later, foremost window. If it were on the one behind, the ID lookup
    // would return the front one whether or not unreadable entries were skipped.
    w.desktop.windows().setFieldFault(
        front, c.key, c.missing ? desktop::FieldFault::missing : desktop::FieldFault::badType);
    EXPECT_EQ(w.monitor->screenSizedWindowID(w.pid(app)), w.number(back));
    // The back window is left out by number and the front one is skipped as unreadable, which
    // gives a known 0 rather than an absent answer.
    EXPECT_EQ(w.monitor->screenSizedWindowCount(w.pid(app), w.number(back)), 0);
  }
}

TEST(CensusCountsTest, AnUnavailableWindowListLeavesEveryAnswerAbsent) {
  MonitorWorld w;
  AppHandle app = w.app("Player");
  WindowHandle win = w.window(app, Rect{{0, 0}, {1440, 900}});
  const std::int32_t pid = w.pid(app);
  // Without a number of requests the failure lasts until it is cleared, so it covers all four
  // questions below.
  w.desktop.setWindowListFailure(std::nullopt);
  EXPECT_EQ(w.monitor->visibleWindowCount(pid), std::nullopt);
  EXPECT_EQ(w.monitor->screenSizedWindows(pid, 0x10), std::nullopt);
  EXPECT_EQ(w.monitor->screenSizedWindowID(pid), std::nullopt);
  EXPECT_EQ(w.monitor->screenSizedWindowCount(pid, 0), std::nullopt);

  w.desktop.clearWindowListFailure();
  EXPECT_EQ(w.monitor->screenSizedWindowID(pid), w.number(win));

  // A failure for a set number of requests ends by itself.
  w.desktop.setWindowListFailure(1);
  // This call uses up the single failure and does not retry, otherwise it would already return the
  // 1 that the next call gets.
  EXPECT_EQ(w.monitor->visibleWindowCount(pid), std::nullopt);
  EXPECT_EQ(w.monitor->visibleWindowCount(pid), 1);
}

}  // namespace
}  // namespace vespane
