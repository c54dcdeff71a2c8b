#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/desktop/AxWorld.hpp"

namespace vespane::desktop {
namespace {

using test::AxWorld;
using test::titled;

using Titles = std::set<std::string>;

// Two screens side by side: the first shows Space 1, the second Space 2; App has no window yet.
struct TwoScreens : AxWorld {
  AppHandle a = 0;
  TwoScreens() {
    desktop.addScreen({2560, 1440});
    a = app("App");
  }
  WindowHandle open(const std::string& title, std::optional<int> screen = {},
                    bool fullscreen = false) {
    WindowParams params = titled(title);
    params.screen = screen;
    params.fullscreen = fullscreen;
    return window(a, params);
  }
  // The titles of the windows the window server lists as on screen.
  Titles onScreen() {
    Titles titles;
    auto list = sys->windowServer->copyWindowInfo(kCGWindowListOptionOnScreenOnly, 0);
    for (const Value& entry : *list->asArray()) {
      const Value* name = entry.find("kCGWindowName");
      if (name && name->asString()) titles.insert(*name->asString());
    }
    return titles;
  }
  Titles axWindows() {
    auto titles = windowTitles(a);
    return titles ? Titles(titles->begin(), titles->end()) : Titles{"(unreadable)"};
  }
};

TEST(WorldSpacesTest, EachScreenShowsOneOfItsOwnSpaces) {
  struct Case {
    const char* name;
    std::function<void(TwoScreens&)> play;
    int first, second;  // the current Space of each screen afterwards
    Titles shown;       // on screen, and so also in "AXWindows"
  };
  const std::vector<Case> cases = {
      {"a window goes to the first screen unless told",
       [](TwoScreens& w) {
         w.open("left");
         w.open("right", 1);
       },
       1,
       2,
       {"left", "right"}},
      {"a full-screen window takes a new Space of its own screen only",
       [](TwoScreens& w) {
         w.open("left");
         w.open("film", 1, true);
       },
       1,
       3,
       {"left", "film"}},
      {"working on the first screen keeps the second's full-screen window shown",
       [](TwoScreens& w) {
         const WindowHandle left = w.open("left");
         w.open("film", 1, true);
         w.desktop.focus(left);
       },
       1,
       3,
       {"left", "film"}},
      {"closing a full-screen window brings back the Space shown before it",
       [](TwoScreens& w) {
         w.open("left");
         w.open("first", 0, true);                               // Space 3, after Space 1
         const WindowHandle second = w.open("second", 0, true);  // Space 4, after Space 3
         w.desktop.closeWindow(second);
       },
       3,
       2,
       {"first"}},
      {"the screen's desktop Space when the one before has gone too",
       [](TwoScreens& w) {
         w.open("left");
         const WindowHandle first = w.open("first", 0, true);
         const WindowHandle second = w.open("second", 0, true);
         w.desktop.closeWindow(first);  // not shown: the screen stays on Space 4
         w.desktop.closeWindow(second);
       },
       1,
       2,
       {"left"}},
      {"a full-screen Space that is not shown goes without a change",
       [](TwoScreens& w) {
         w.open("left");
         const WindowHandle film = w.open("film", 0, true);
         ASSERT_TRUE(w.desktop.setCurrentSpace(1));
         w.desktop.closeWindow(film);
       },
       1,
       2,
       {"left"}},
      {"the other screen keeps its Space when a full-screen window closes",
       [](TwoScreens& w) {
         w.open("right", 1);
         w.open("film", 1, true);
         w.desktop.closeWindow(w.open("slides", 0, true));
       },
       1,
       3,
       {"film"}},
      {"focus shows the window's Space on its own screen",
       [](TwoScreens& w) {
         const WindowHandle right = w.open("right", 1);
         w.open("film", 1, true);
         w.open("left");
         w.desktop.focus(right);
       },
       1,
       2,
       {"left", "right"}},
      {"an ended application's full-screen window gives its Space back",
       [](TwoScreens& w) {
         const AppHandle other = w.app("Other");
         w.open("right", 1);
         WindowParams full = titled("film");
         full.fullscreen = true;
         full.screen = 1;
         w.window(other, full);
         w.desktop.quitApp(other);
       },
       1,
       2,
       {"right"}},
      {"with no screen left every window keeps its Space",
       [](TwoScreens& w) {
         w.open("left");
         w.open("right", 1);
         w.open("film", 1, true);
         w.desktop.removeAllScreens();
       },
       1,
       3,
       {"left", "film"}},
      {"a screen attached after none takes every window as detaching would",
       [](TwoScreens& w) {
         w.open("left");
         w.open("right", 1);
         w.open("film", 1, true);
         w.desktop.removeAllScreens();
         w.desktop.addScreen({1440, 900});
       },
       1,
       0,
       {"left", "right"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TwoScreens w;
    c.play(w);
    EXPECT_EQ(w.desktop.currentSpace(0), c.first);
    EXPECT_EQ(w.desktop.currentSpace(1), c.second);
    EXPECT_EQ(w.onScreen(), c.shown);
    EXPECT_EQ(w.axWindows(), c.shown);
  }
}

TEST(WorldSpacesTest, ASpaceThatHasGoneIsNeverUsedAgain) {
  TwoScreens w;
  const WindowHandle left = w.open("left");
  const WindowHandle film = w.open("film", 0, true);  // Space 3
  w.desktop.closeWindow(film);
  const WindowHandle next = w.open("next", 0, true);
  EXPECT_EQ(w.desktop.currentSpace(), 4) << "numbers are not reused";

  WindowParams there = titled("there");
  there.space = 3;
  EXPECT_EQ(w.desktop.setCurrentSpace(3).reason(), "Space 3 has gone");
  EXPECT_EQ(w.desktop.moveWindow(left, 3).reason(), "Space 3 has gone");
  EXPECT_EQ(w.desktop.openWindow(w.a, there).reason(), "Space 3 has gone");

  // A number never seen is another desktop Space of the first screen.
  ASSERT_TRUE(w.desktop.moveWindow(left, 9));
  ASSERT_TRUE(w.desktop.setCurrentSpace(9));
  EXPECT_EQ(w.desktop.currentSpace(0), 9);
  EXPECT_EQ(w.onScreen(), (Titles{"left"}));
  w.desktop.closeWindow(next);
  EXPECT_EQ(w.desktop.currentSpace(0), 9) << "Space 4 was not shown when it went";

  // Once a screen is back after a time without any, the second screen's Space has gone as well;
  // a screen attached later gets the next number never used.
  w.desktop.removeAllScreens();
  w.desktop.addScreen({1440, 900});
  EXPECT_EQ(w.desktop.setCurrentSpace(2).reason(), "Space 2 has gone");
  w.desktop.addScreen({1440, 900});
  EXPECT_EQ(w.desktop.currentSpace(1), 5);
}

TEST(WorldSpacesTest, AScreenOrSpaceThatIsNotThereIsRefused) {
  TwoScreens w;
  WindowParams third = titled("third");
  third.screen = 2;
  EXPECT_EQ(w.desktop.openWindow(w.a, third).reason(), "there is no screen 2");
  WindowParams mismatch = titled("mismatch");
  mismatch.screen = 1;
  mismatch.space = 1;
  EXPECT_EQ(w.desktop.openWindow(w.a, mismatch).reason(), "Space 1 is not on screen 1");
  mismatch.space = 2;
  EXPECT_TRUE(w.desktop.openWindow(w.a, mismatch).ok());
}

}  // namespace
}  // namespace vespane::desktop
