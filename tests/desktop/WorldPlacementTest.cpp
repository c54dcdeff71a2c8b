/*
 * Checks which frame, screen and Space a window gets when it opens, and what becomes of it when
 * its screen goes away. Frames are compared as "x,y,width,height" strings, so a table row can
 * state its result plainly. Both screens share one set of coordinates: the first covers x from 0
 * to 1440, the second from 1440 to 2464, so a window changing screens is shifted by 1440. The last
 * test covers points that lie on no screen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/World.hpp"
#include "tests/desktop/AxWorld.hpp"

namespace vespane::desktop {
namespace {

using test::AxWorld;

// The casts drop fractions, so frames that differ by less than a unit can read the same: 100.5 is
// written as 100.
std::string shown(const Rect& r) {
  return std::to_string(static_cast<int>(r.origin.x)) + "," +
         std::to_string(static_cast<int>(r.origin.y)) + "," +
         std::to_string(static_cast<int>(r.size.width)) + "," +
         std::to_string(static_cast<int>(r.size.height));
}

// The first screen 1440x900, a second 1024x768 to its right.
struct Placement : AxWorld {
  AppHandle a = app("App");
  Placement() { desktop.spaces().attachScreen({1024, 768}); }

  // Without an argument the parameters keep their defaults and name no frame, which is what makes
  // the window take part in the cascade.
  WindowHandle open(std::function<void(WindowParams&)> more = {}) {
    WindowParams params;
    if (more) more(params);
    return window(a, params);
  }
  std::string frame(WindowHandle w) const { return shown(*desktop.windows().windowFrame(w)); }
};

TEST(WorldPlacementTest, WindowsWithoutAFrameCascadeOnTheirScreen) {
  struct Case {
    const char* name;
    std::function<WindowHandle(Placement&)> play;  // the window whose frame is checked
    const char* frame;
  };
  const std::vector<Case> cases = {
      {"the first", [](Placement& w) { return w.open(); }, "100,100,800,600"},
      {"the third",
       [](Placement& w) {
         // Each unframed window lies 22 further right and down than the one before, so the third
         // is at 100 + 2 * 22 = 144.
         w.open();
         w.open();
         return w.open();
       },
       "144,144,800,600"},
      {"closed windows still count",
       [](Placement& w) {
         w.desktop.windows().close(w.open());
         return w.open();
       },
       "122,122,800,600"},
      {"framed, full-screen and application-opened windows do not count",
       [](Placement& w) {
         w.open([](WindowParams& p) { p.frame = Rect{{0, 0}, {10, 10}}; });
         w.open([](WindowParams& p) { p.fullscreen = true; });
         w.desktop.windows().openWindow(w.a, WindowParams{}, Opening::byApplication);
         return w.open();
       },
       "100,100,800,600"},
      {"each screen counts for itself, from its own origin",
       [](Placement& w) {
         // A window on the first screen does not move the second screen's cascade on, so the next
         // one starts at 1440 + 100 = 1540.
         w.open();
         return w.open([](WindowParams& p) { p.screen = 1; });
       },
       "1540,100,800,600"},
      {"back at the start before passing the bottom edge",
       [](Placement& w) {
         // 100 + 22 * 10 + 600 > 900: the eleventh starts again.
         for (int i = 0; i < 10; ++i) w.open();
         return w.open();
       },
       "100,100,800,600"},
      {"and the count goes on from there",
       [](Placement& w) {
         // The eleventh is back at 100, so the twelfth lies at 100 + 22 = 122.
         for (int i = 0; i < 11; ++i) w.open();
         return w.open();
       },
       "122,122,800,600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Placement w;
    const WindowHandle checked = c.play(w);
    EXPECT_EQ(w.frame(checked), c.frame);
  }
}

TEST(WorldPlacementTest, AClickOnTheCloseButtonOfAWindowBehindReachesThatWindow) {
  Placement w;
  AppParams params;
  // With keep the click is still recorded as a close request, but m1 stays open.
  params.onClose = OnClose::keep;
  const AppHandle m = w.app("Mail", params);
  const WindowHandle m1 = w.window(m);
  const WindowHandle m2 = w.window(m);
  // m1's close button is not under m2: the cascade moved m2 away from it.
  EXPECT_EQ(w.elementAt(w.at(m1)).isNull(), false);
  // m2 was opened last and lies in front, so the request names m1 only if the click goes by what
  // is under the point.
  w.click(w.at(m1));
  const auto request = w.last(Happening::Kind::closeRequested);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->window, m1);
  EXPECT_NE(request->window, m2);
}

TEST(WorldPlacementTest, ScreenPicksThatScreensCurrentSpaceForEveryWindow) {
  Placement w;
  const WindowHandle right = w.open([](WindowParams& p) { p.screen = 1; });
  EXPECT_EQ(w.desktop.windows().window(right)->space, w.desktop.spaces().current(1));
  const WindowHandle framed = w.open([](WindowParams& p) {
    p.screen = 1;
    // A given frame is kept as it is. This one starts at 1500, inside the second screen, so it
    // agrees with the screen named above.
    p.frame = Rect{{1500, 50}, {300, 200}};
  });
  EXPECT_EQ(w.frame(framed), "1500,50,300,200");
  EXPECT_EQ(w.desktop.windows().window(framed)->space, w.desktop.spaces().current(1));
}

TEST(WorldPlacementTest, DetachingOneScreenBringsItsWindowsOntoTheFirst) {
  struct Case {
    const char* name;
    bool noScreenBetween;  // every screen detached, then one attached: the same as detaching one
    Rect secondFrame;      // a desktop window on the second screen
    const char* after;
    bool onScreen;
  };
  const std::vector<Case> cases = {
      {"shifted as it lay", false, Rect{{1540, 100}, {400, 300}}, "100,100,400,300", true},
      {"moved back to end at the edge", false, Rect{{2300, 600}, {400, 400}}, "860,500,400,400",
       true},
      {"shifted as it lay, through a time without screens", true, Rect{{1540, 100}, {400, 300}},
       "100,100,400,300", true},
      {"moved back to end at the edge, through a time without screens", true,
       Rect{{2300, 600}, {400, 400}}, "860,500,400,400", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Placement w;
    const WindowHandle left = w.open([](WindowParams& p) {
      p.frame = Rect{{100, 100}, {400, 300}};
    });
    // The rows that end at the edge work out like this: 2300 - 1440 = 860, and 860 + 400 = 1260
    // fits in 1440, so x stays; 600 + 400 = 1000 passes 900, so y becomes 900 - 400 = 500.
    const WindowHandle moved = w.open([&](WindowParams& p) {
      p.screen = 1;
      p.frame = c.secondFrame;
    });
    const WindowHandle full = w.open([](WindowParams& p) {
      p.screen = 1;
      p.fullscreen = true;
    });
    if (c.noScreenBetween) {
      const int space = w.desktop.windows().window(moved)->space;
      w.desktop.spaces().detachAllScreens();
      EXPECT_EQ(w.desktop.windows().window(moved)->space, space)
          << "with no screen to go to a window keeps its Space";
      // The new screen has the size of the old first one, so both ways of losing the second screen
      // must give the same frames.
      w.desktop.spaces().attachScreen({1440, 900});
    } else {
      ASSERT_TRUE(w.desktop.spaces().detachScreen(1));
    }
    EXPECT_EQ(w.desktop.spaces().screenFrames().size(), 1u);
    EXPECT_EQ(w.frame(left), "100,100,400,300");
    EXPECT_EQ(w.frame(moved), c.after);
    EXPECT_EQ(w.desktop.windows().window(moved)->space, w.desktop.spaces().current(0));
    EXPECT_EQ(w.desktop.windows().isOnScreen(*w.desktop.windows().window(moved)), c.onScreen);
    // A full-screen window gets a Space of its own on the first screen, not shown.
    EXPECT_EQ(w.frame(full), "0,0,1440,900");
    EXPECT_NE(w.desktop.windows().window(full)->space, w.desktop.spaces().current(0));
    EXPECT_FALSE(w.desktop.windows().isOnScreen(*w.desktop.windows().window(full)));
  }

  // Detaching the first makes the next one the first.
  Placement w;
  const WindowHandle left = w.open([](WindowParams& p) { p.frame = Rect{{100, 100}, {400, 300}}; });
  ASSERT_TRUE(w.desktop.spaces().detachScreen(0));
  // The remaining screen keeps its origin at 1440, so the window is shifted the other way: 100 +
  // 1440 = 1540.
  EXPECT_EQ(w.frame(left), "1540,100,400,300");
  EXPECT_TRUE(w.desktop.windows().isOnScreen(*w.desktop.windows().window(left)));
  EXPECT_FALSE(w.desktop.spaces().detachScreen(1)) << "only one screen is left";
}

TEST(WorldPlacementTest, APointOnNoScreenHitsNothing) {
  Placement w;
  const WindowHandle off = w.open([](WindowParams& p) {
    p.frame = Rect{{2000, 100}, {800, 300}};
    p.background = true;  // activating nothing
  });
  // Part of it lies beyond the second screen's right edge (1440 + 1024 = 2464).
  EXPECT_TRUE(w.desktop.windows().windowAt({2100, 200}));
  // The window reaches 2000 + 800 = 2800, so this point is inside its frame but past the edge of
  // the screen.
  EXPECT_FALSE(w.desktop.windows().windowAt({2600, 200}));
  w.desktop.spaces().detachAllScreens();
  EXPECT_FALSE(w.desktop.windows().windowAt(w.at(off)));
  // The verdict is the same with nothing under the point, so it does not tell whether a window was
  // hit.
  EXPECT_EQ(w.click(w.at(off)), InputVerdict::delivered);
  EXPECT_FALSE(w.desktop.processes().frontmost()) << "a press on no screen activates nothing";
}

}  // namespace
}  // namespace vespane::desktop
