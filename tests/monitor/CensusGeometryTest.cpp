/*
 * Checks the size rule that makes a window screen-sized, using screens and window frames chosen to
 * fall just on either side of its limits. Each world gets its screens and windows first, and the
 * monitor is then asked for the ID and the count, which have to agree. Further tests cover a
 * desktop without screens and the choice among several stacked windows.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/monitor/MonitorWorld.hpp"

namespace vespane {
namespace {

using test::MonitorWorld;

TEST(CensusGeometryTest, ScreenSizedMeansNinetyFivePercentOfOneScreenInBothDimensions) {
  // Every ordered comparison with NaN is false, so a rule written as "not too small" would let
  // this width through; the case expects a rejection.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    // One screen has to satisfy both limits. A 1000x1000 window is wide enough for the 1000x2000
    // screen (950) but not high enough (1900), and for the 2000x1000 screen it is the other way
    // round.
    std::vector<Size> screens;
    Size window;
    double alpha;
    bool screenSized;
  };
  const Case cases[] = {
      {"exactly 95% high", {{1440, 900}}, {1440, 855}, 1, true},
      {"one point short in height", {{1440, 900}}, {1440, 854}, 1, false},
      {"exactly 95% wide", {{1440, 900}}, {1368, 900}, 1, true},
      {"one point short in width", {{1440, 900}}, {1367, 900}, 1, false},
      {"larger than the screen", {{1440, 900}}, {2000, 1200}, 1, true},
      {"fills the second screen", {{2560, 1440}, {1440, 900}}, {1400, 880}, 1, true},
      {"width fits one screen, height the other",
       {{1000, 2000}, {2000, 1000}},
       {1000, 1000},
       1,
       false},
      {"fully transparent", {{1440, 900}}, {1440, 900}, 0, false},
      {"barely visible", {{1440, 900}}, {1440, 900}, 0.01, true},
      {"width not a number", {{1440, 900}}, {nan, 900}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting without a screen leaves the case's own screens as the only ones the window can be
    // measured against.
    MonitorWorld w(/*withScreen=*/false);
    for (Size s : c.screens) w.desktop.spaces().attachScreen(s);
    auto app = w.app("Player");
    desktop::WindowParams params;
    // The origin stays at zero even in the case that matches the second screen: 1400x880 misses
    // 2432x1368 but passes 1368x855, by size alone.
    params.frame = Rect{{0, 0}, c.window};
    params.alpha = c.alpha;
    auto win = w.window(app, params);

    std::optional<std::uint32_t> id = w.monitor->screenSizedWindowID(w.pid(app));
    EXPECT_EQ(id, c.screenSized ? std::optional(w.number(win)) : std::nullopt);
    // Leaving out number 0 removes nothing here, so the count is 1 or 0 in step with the ID above,
    // and a window that fails the rule gives a known 0.
    EXPECT_EQ(w.monitor->screenSizedWindowCount(w.pid(app), 0), c.screenSized ? 1 : 0);
    // Size and transparency never matter for being on screen.
    EXPECT_EQ(w.monitor->visibleWindowCount(w.pid(app)), 1);
  }
}

// The size rule has nothing to measure against without a screen, so the answers are absent; a 0
// would wrongly state that no window fills a screen.
TEST(CensusGeometryTest, NoScreenMeansNoAnswerNotNone) {
  MonitorWorld w(/*withScreen=*/false);
  auto app = w.app("Player");
  w.window(app, Rect{{0, 0}, {1440, 900}});
  EXPECT_EQ(w.monitor->screenSizedWindows(w.pid(app), 0x11), std::nullopt);
  EXPECT_EQ(w.monitor->screenSizedWindowID(w.pid(app)), std::nullopt);
  EXPECT_EQ(w.monitor->screenSizedWindowCount(w.pid(app), 0), std::nullopt);
  EXPECT_EQ(w.monitor->visibleWindowCount(w.pid(app)), 1);  // the list itself is fine
}

TEST(CensusGeometryTest, TheForemostScreenSizedWindowAloneGivesTheNumber) {
  MonitorWorld w;
  auto app = w.app("Player");
  auto other = w.app("Other");
  auto back = w.window(app, Rect{{0, 0}, {1440, 900}});
  auto front = w.window(app, Rect{{0, 0}, {1440, 900}});
  w.window(app, Rect{{10, 10}, {400, 300}});   // small, in front of both
  w.window(other, Rect{{0, 0}, {1440, 900}});  // another process, frontmost
  EXPECT_EQ(w.monitor->screenSizedWindowID(w.pid(app)), w.number(front));
  // If both windows had the same number, the expectation above could not tell the front one from
  // the back one.
  ASSERT_NE(w.number(front), w.number(back));

  // An unreadable number on the foremost one is not made up for by the next one.
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "number missing" : "number of another type");
    w.desktop.windows().setFieldFault(
        front, "kCGWindowNumber",
        missing ? desktop::FieldFault::missing : desktop::FieldFault::badType);
    EXPECT_EQ(w.monitor->screenSizedWindowID(w.pid(app)), std::nullopt);
  }
}

}  // namespace
}  // namespace vespane
