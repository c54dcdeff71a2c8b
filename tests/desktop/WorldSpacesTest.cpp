/*
 * Checks how screens and Spaces work together: each screen shows one Space at a time, a
 * full-screen window gets one of its own, and closing, focusing, switching or detaching can change
 * what is shown. New Spaces take the lowest number not used before, so the expected numbers depend
 * on the order in which a test opens its windows. The fixtures read the result back as sets of
 * titles, once from the window server and once from Accessibility. The switching test adds which
 * application comes to the front.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/World.hpp"
#include "tests/desktop/AxWorld.hpp"

namespace vespane::desktop {
namespace {

using test::AxWorld;
using test::titled;

using Titles = std::set<std::string>;

// Two screens side by side: the first shows Space 1, the second Space 2; App has no window yet.
struct TwoScreens : AxWorld {
  AppHandle a = 0;
  // Screens count from 0 and Spaces from 1, so the screen attached here is screen 1 and shows
  // Space 2.
  TwoScreens() {
    desktop.spaces().attachScreen({2560, 1440});
    a = app("App");
  }
  // No Space is named, so an ordinary window joins the Space its screen is showing, and a
  // full-screen one gets a new Space.
  WindowHandle open(const std::string& title, std::optional<int> screen = {},
                    bool fullscreen = false) {
    WindowParams params = titled(title);
    params.screen = screen;
    params.fullscreen = fullscreen;
    return window(a, params);
  }
  // The titles of the windows the window server lists as on screen.
  Titles onScreen() {
    // A set drops order and repeats, so windows that a test wants to tell apart need different
    // titles.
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
    // A failed read gives a title that no row expects, so it cannot pass for an empty list.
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
         w.desktop.windows().focus(left);
       },
       1,
       3,
       {"left", "film"}},
      {"closing a full-screen window brings back the Space shown before it",
       [](TwoScreens& w) {
         w.open("left");
         w.open("first", 0, true);                               // Space 3, after Space 1
         const WindowHandle second = w.open("second", 0, true);  // Space 4, after Space 3
         // Space 4 goes with its window, and the screen returns to Space 3, shown just before it,
         // not to its desktop Space 1.
         w.desktop.windows().close(second);
       },
       3,
       2,
       {"first"}},
      {"the screen's desktop Space when the one before has gone too",
       [](TwoScreens& w) {
         w.open("left");
         const WindowHandle first = w.open("first", 0, true);
         const WindowHandle second = w.open("second", 0, true);
         w.desktop.windows().close(first);  // not shown: the screen stays on Space 4
         // Space 3 has already gone by now, so there is no going back to it, and the screen falls
         // back to Space 1.
         w.desktop.windows().close(second);
       },
       1,
       2,
       {"left"}},
      {"a full-screen Space that is not shown goes without a change",
       [](TwoScreens& w) {
         w.open("left");
         const WindowHandle film = w.open("film", 0, true);
         // With Space 1 shown first, the film's Space 3 is out of sight when it goes, and the
         // screen has nothing to return from.
         ASSERT_TRUE(w.desktop.spaces().show(1));
         w.desktop.windows().close(film);
       },
       1,
       2,
       {"left"}},
      {"the other screen keeps its Space when a full-screen window closes",
       [](TwoScreens& w) {
         w.open("right", 1);
         w.open("film", 1, true);
         // The slides take Space 4 on the first screen and give it up at once; the second screen
         // must stay on Space 3 throughout.
         w.desktop.windows().close(w.open("slides", 0, true));
       },
       1,
       3,
       {"film"}},
      {"focus shows the window's Space on its own screen",
       [](TwoScreens& w) {
         const WindowHandle right = w.open("right", 1);
         w.open("film", 1, true);
         w.open("left");
         // This puts Space 2 in place of the film's Space 3 on the second screen; the first screen
         // stays on Space 1.
         w.desktop.windows().focus(right);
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
         // Ending the process takes its window away, and Space 3 goes just as if the window had
         // been closed.
         w.desktop.processes().endProcess(other);
       },
       1,
       2,
       {"right"}},
      {"with no screen left every window keeps its Space",
       [](TwoScreens& w) {
         w.open("left");
         w.open("right", 1);
         w.open("film", 1, true);
         w.desktop.spaces().detachAllScreens();
       },
       1,
       3,
       {"left", "film"}},
      {"a screen attached after none takes every window as detaching would",
       [](TwoScreens& w) {
         w.open("left");
         w.open("right", 1);
         w.open("film", 1, true);
         w.desktop.spaces().detachAllScreens();
         // The only screen now shows Space 1, which has taken in the window of Space 2. The film
         // is on a Space that is not shown, so its title is not expected.
         w.desktop.spaces().attachScreen({1440, 900});
       },
       1,
       0,
       {"left", "right"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TwoScreens w;
    c.play(w);
    EXPECT_EQ(w.desktop.spaces().current(0), c.first);
    // With one screen left the second has no current Space and the answer is 0, yet after every
    // screen was detached both still give the Space they showed last.
    EXPECT_EQ(w.desktop.spaces().current(1), c.second);
    EXPECT_EQ(w.onScreen(), c.shown);
    EXPECT_EQ(w.axWindows(), c.shown);
  }
}

TEST(WorldSpacesTest, ASpaceTakesTheLowestNumberNeverUsed) {
  TwoScreens w;
  const WindowHandle left = w.open("left");
  const WindowHandle film = w.open("film", 0, true);  // Space 3
  // Space 3 goes with its window, but its number stays used up, which the refusals below depend
  // on.
  w.desktop.windows().close(film);
  const WindowHandle next = w.open("next", 0, true);
  EXPECT_EQ(w.desktop.spaces().current(), 4) << "numbers are not reused";

  WindowParams there = titled("there");
  there.space = 3;
  // Showing, moving a window there and opening one there are all refused for the same reason.
  EXPECT_EQ(w.desktop.spaces().show(3).reason(), "Space 3 has gone");
  EXPECT_EQ(w.desktop.windows().moveToSpace(left, 3).reason(), "Space 3 has gone");
  EXPECT_EQ(w.desktop.windows().openWindow(w.a, there).reason(), "Space 3 has gone");

  // Only a window naming a number never seen makes that Space: a desktop Space of its screen.
  EXPECT_EQ(w.desktop.spaces().show(9).reason(), "there is no Space 9");
  EXPECT_EQ(w.desktop.windows().moveToSpace(left, 9).reason(), "there is no Space 9");
  WindowParams nine = titled("nine");
  nine.space = 9;
  w.window(w.a, nine);
  EXPECT_EQ(w.desktop.spaces().current(0), 4) << "a Space a window makes is not shown";
  // Space 9 is not shown yet, so the moved window comes on screen only with the next call.
  ASSERT_TRUE(w.desktop.windows().moveToSpace(left, 9));
  ASSERT_TRUE(w.desktop.spaces().show(9));
  EXPECT_EQ(w.desktop.spaces().current(0), 9);
  EXPECT_EQ(w.onScreen(), (Titles{"left", "nine"}));
  w.desktop.windows().close(next);
  EXPECT_EQ(w.desktop.spaces().current(0), 9) << "Space 4 was not shown when it went";
  w.open("slides", 0, true);
  // Numbers 1 to 4 and 9 have been used, so the gap at 5 is filled before 10 is reached.
  EXPECT_EQ(w.desktop.spaces().current(0), 5) << "the lowest number never used, below 9";

  // Once a screen is back after a time without any, the second screen's shown Space has merged
  // into the first's; a screen attached later takes the lowest number never used.
  w.desktop.spaces().detachAllScreens();
  w.desktop.spaces().attachScreen({1440, 900});
  EXPECT_EQ(w.desktop.spaces().show(2).reason(), "Space 2 has gone");
  w.desktop.spaces().attachScreen({1440, 900});
  // By now 1 to 5 and 9 have been used, the 5 by the slides, which leaves 6.
  EXPECT_EQ(w.desktop.spaces().current(1), 6);
}

// Mail and Notes on two screens showing Spaces 1 and 2; a window may make Space 3 (first screen)
// or Space 4 (second screen).
struct Switching : TwoScreens {
  AppHandle mail = app("Mail");
  AppHandle notes = app("Notes");
  WindowHandle put(AppHandle owner, const std::string& title, int space,
                   std::function<void(WindowParams&)> more = {}) {
    WindowParams params = titled(title);
    params.space = space;
    // The screen follows from the number: odd Spaces are on the first screen and even ones on the
    // second, so 3 gives screen 0 and 4 gives screen 1.
    params.screen = space % 2 == 0 ? 1 : 0;
    // Runs last, so that a row can override what was set above. The film row needs this: its space
    // 0 is even and would pick the second screen.
    if (more) more(params);
    return window(owner, params);
  }
  std::string front() const {
    auto f = desktop.processes().frontmost();
    return f ? desktop.processes().appName(*f).value_or("?") : "none";
  }
  // Each application has a focused window of its own, so this can name one even when the owner is
  // not in front.
  std::string focused(AppHandle owner) {
    auto f = desktop.processes().focusedWindow(owner);
    return f ? desktop.windows().window(*f)->params.title : "none";
  }
};

TEST(WorldSpacesTest, SwitchingSpacesBringsForwardTheOwnerOfTheFrontWindowItShows) {
  struct Case {
    const char* name;
    std::function<void(Switching&)> play;
    const char* front;
    const char* notesFocused;
  };
  const auto palette = [](WindowParams& p) {
    p.kind = WindowKind::floating;
    // The palette thus stays on screen while its application is behind, so what keeps it from
    // counting is its kind and not being hidden.
    p.hides = false;
  };
  const std::vector<Case> cases = {
      {"the owner of the front-most window, with that window focused",
       [](Switching& w) {
         w.put(w.mail, "m3", 3);
         w.put(w.notes, "n3", 3);
         w.put(w.notes, "n1", 1);
         w.put(w.mail, "m1", 1);
         // Mail is in front before this, as m1 was opened last. In Space 3 n3 lies above m3, so
         // Notes comes forward and its focus moves from n1 to n3.
         w.desktop.spaces().show(3);
       },
       "Notes", "n3"},
      {"a palette in front does not count",
       [&](Switching& w) {
         w.put(w.mail, "m3", 3);
         w.put(w.notes, "tools", 3, palette);
         w.put(w.notes, "n1", 1);
         // Mail comes forward through m3. Nothing gives Notes a new focus, so n1 keeps it although
         // Space 1 is no longer shown.
         w.desktop.spaces().show(3);
       },
       "Mail", "n1"},
      {"a window of another layer does not count",
       [](Switching& w) {
         w.put(w.mail, "m3", 3);
         w.put(w.notes, "n3", 3, [](WindowParams& p) { p.layer = 5; });
         // Being on another layer keeps n3 from choosing the front application, but it is still
         // the focused window of Notes.
         w.desktop.spaces().show(3);
       },
       "Mail", "n3"},
      {"a window with no Accessibility element counts",
       [](Switching& w) {
         w.put(w.mail, "m3", 3);
         w.put(w.notes, "n3", 3, [](WindowParams& p) { p.hasAX = false; });
         w.put(w.mail, "m1", 1);
         w.desktop.spaces().show(3);
       },
       "Notes", "n3"},
      {"a Space with no such window leaves none in front",
       [](Switching& w) {
         w.put(w.notes, "n3", 3, [](WindowParams& p) { p.minimized = true; });
         w.put(w.mail, "m1", 1);
         // The one window in Space 3 is minimized, so Mail loses the front even though m1 is still
         // open in Space 1.
         w.desktop.spaces().show(3);
       },
       "none", "none"},
      {"a full-screen Space belongs to its window's application",
       [](Switching& w) {
         w.put(w.notes, "film", 0, [](WindowParams& p) {
           p.fullscreen = true;  // Space 3, on the first screen
           p.screen = 0;
         });
         w.put(w.mail, "m1", 1);
         // Space 1 has to be the one shown here, since going to a Space that is already shown
         // would change nothing.
         w.desktop.spaces().show(1);
         w.desktop.spaces().show(3);
       },
       "Notes", "film"},
      {"the other screen's windows do not count",
       [](Switching& w) {
         w.put(w.notes, "n4", 4);
         w.put(w.mail, "m1", 1);
         // m1 stays visible on the first screen and its application was in front, yet only the
         // screen that switches decides who comes forward.
         w.desktop.spaces().show(4);
       },
       "Notes", "n4"},
      {"switching to the Space already shown changes nothing",
       [](Switching& w) {
         w.put(w.notes, "n2", 2);
         w.put(w.mail, "m1", 1);
         // n2 is the front window of Space 2, but that Space is already shown, so Mail keeps the
         // front.
         w.desktop.spaces().show(2);
       },
       "Mail", "n2"},
      {"a hidden application's window does not count",
       [](Switching& w) {
         w.put(w.notes, "n3", 3);
         w.put(w.mail, "m1", 1);
         w.desktop.processes().setHidden(w.notes, true);
         // Notes keeps n3 as its focused window while hidden but cannot come forward, and Space 3
         // holds no other window.
         w.desktop.spaces().show(3);
       },
       "none", "n3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Switching w;
    c.play(w);
    EXPECT_EQ(w.front(), c.front);
    EXPECT_EQ(w.focused(w.notes), c.notesFocused);
  }
}

TEST(WorldSpacesTest, ADetachMergesOnlyTheDesktopSpaceItShows) {
  TwoScreens w;
  // Looks the window up afresh on each call, because the detach changes the Space of some windows.
  const auto spaceOf = [&](WindowHandle h) { return w.desktop.windows().window(h)->space; };
  w.open("left");
  const WindowHandle right = w.open("right", 1);  // Space 2, shown there
  WindowParams params = titled("hidden");
  params.screen = 1;
  // A number not seen before makes Space 7 on the second screen without showing it, and leaves 5
  // and 6 free for later.
  params.space = 7;
  const WindowHandle hidden = w.window(w.a, params);
  const WindowHandle film = w.open("film", 1, true);      // Space 3, shown there now
  const WindowHandle slides = w.open("slides", 1, true);  // Space 4, shown there now
  ASSERT_TRUE(w.desktop.spaces().detachScreen(1));

  // Space 2, shown there before the full-screen Spaces, merged into Space 1.
  EXPECT_EQ(w.desktop.spaces().current(0), 1);
  EXPECT_EQ(spaceOf(right), 1);
  EXPECT_EQ(w.onScreen(), (Titles{"left", "right"}));
  EXPECT_EQ(w.desktop.spaces().show(2).reason(), "Space 2 has gone");
  // Space 7 came over whole, not shown, its window laid as it lay on its own screen.
  EXPECT_EQ(spaceOf(hidden), 7);
  // The window titled "right" had the first place in that screen's cascade, so this one opened at
  // 1440 + 122 = 1562; taking off 1440 gives 122.
  EXPECT_EQ(*w.desktop.windows().windowFrame(hidden), (Rect{{122, 122}, {800, 600}}));
  // Full-screen windows on new Spaces, in the order of their old ones, not shown.
  EXPECT_EQ(spaceOf(film), 5);
  // Numbers 1 to 4 and 7 have been used, so the film gets 5 and the slides 6.
  EXPECT_EQ(spaceOf(slides), 6);
  // It filled 2560x1440 on its old screen and is fitted to the size of the first one.
  EXPECT_EQ(*w.desktop.windows().windowFrame(film), (Rect{{0, 0}, {1440, 900}}));
  ASSERT_TRUE(w.desktop.spaces().show(7));
  EXPECT_EQ(w.onScreen(), (Titles{"hidden"}));

  // With a full-screen Space shown on the first screen, the desktop Space behind it takes them.
  TwoScreens v;
  v.open("left");
  const WindowHandle there = v.open("right", 1);
  v.open("movie", 0, true);  // Space 3, shown on the first screen
  ASSERT_TRUE(v.desktop.spaces().detachScreen(1));
  EXPECT_EQ(v.desktop.spaces().current(0), 3);
  // The moved window lands on desktop Space 1 while Space 3 stays shown, so it is not among the
  // titles on screen.
  EXPECT_EQ(v.desktop.windows().window(there)->space, 1);
  EXPECT_EQ(v.onScreen(), (Titles{"movie"}));
}

TEST(WorldSpacesTest, AScreenOrSpaceThatIsNotThereIsRefused) {
  TwoScreens w;
  WindowParams third = titled("third");
  // Screens 0 and 1 are attached, so 2 is the first index past the end.
  third.screen = 2;
  EXPECT_EQ(w.desktop.windows().openWindow(w.a, third).reason(), "there is no screen 2");
  WindowParams mismatch = titled("mismatch");
  mismatch.screen = 1;
  mismatch.space = 1;
  EXPECT_EQ(w.desktop.windows().openWindow(w.a, mismatch).reason(), "Space 1 is not on screen 1");
  // A window may name both a screen and a Space if they agree. Space 2 is on screen 1, so the same
  // parameters now go through.
  mismatch.space = 2;
  EXPECT_TRUE(w.desktop.windows().openWindow(w.a, mismatch).ok());
}

}  // namespace
}  // namespace vespane::desktop
