/*
 * Checks which application is in front, which window has its focus and which Space is shown after
 * windows are opened, clicked, hidden, minimized, moved or closed on a simulated desktop.
 * ThreeApps sets up the applications and turns the desktop's state into short strings; OnSpaces
 * adds windows on a chosen Space. Three of the tests are tables: a row's function acts on a world
 * built for that row alone, and the loop after the table compares the outcome with the row's other
 * columns. The order in which a row opens its windows matters, because it decides the stacking and
 * who is in front before the step under test.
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
using test::titled;

// Three applications, none of them in front yet; the program runs but has no window.
struct ThreeApps : AxWorld {
  // These initializers can call app() because the AxWorld base is fully constructed before the
  // members are.
  AppHandle mail = app("Mail");
  AppHandle notes = app("Notes");
  AppHandle paint = app("Paint");

  // The more function runs last, after title and frame are set, so a case can override either of
  // them. An empty function, the default, is skipped; calling it would throw.
  WindowHandle open(AppHandle owner, const std::string& title, Rect frame,
                    std::function<void(WindowParams&)> more = {}) {
    WindowParams params = titled(title);
    params.frame = frame;
    if (more) more(params);
    return window(owner, params);
  }
  // Gives "none" when no application is in front and "?" when the front one has no name to report,
  // so a failed comparison shows which of the two happened.
  std::string front() const {
    auto f = desktop.processes().frontmost();
    if (!f) return "none";
    return desktop.processes().appName(*f).value_or("?");
  }
  // Looks the focused window up among the windows on screen, so three answers are possible: "none"
  // without a focused window, its title when it is shown, and "off screen" when it is focused but
  // not in that list.
  std::string focusedTitle(AppHandle a) const {
    auto f = desktop.processes().focusedWindow(a);
    if (!f) return "none";
    for (const ShownWindow& s : desktop.windows().windowsOnScreen())
      if (s.handle == *f) return s.title;
    return "off screen";
  }
  // The titles of the windows on screen, front to back.
  std::string order() const {
    // The separator is added only once something has been written, so windows n1 and m1 give "n1
    // m1" with no space at either end. Titles used with this helper must have no spaces of their
    // own, or two orders could read the same.
    std::string out;
    for (const ShownWindow& s : desktop.windows().windowsOnScreen())
      out += (out.empty() ? "" : " ") + s.title;
    return out;
  }
};

// Each is an origin and a size. kLeft covers x 100 to 500 and kMiddle x 300 to 700, so they
// overlap between 300 and 500, while kRight starts at 700 and leaves kLeft clear. The click points
// below depend on these numbers.
const Rect kLeft{{100, 100}, {400, 300}};
const Rect kRight{{700, 100}, {400, 300}};
const Rect kMiddle{{300, 150}, {400, 300}};

TEST(WorldActivationTest, WhoComesToTheFront) {
  struct Case {
    const char* name;
    std::function<void(ThreeApps&)> play;
    const char* front;
    const char* order;  // on screen, front to back
  };
  // The expected order is the whole screen, so a row also fails when a window that should have
  // gone is still shown.
  const std::vector<Case> cases = {
      {"the world starts with none in front", [](ThreeApps&) {}, "none", ""},
      {"opening a window activates its application",
       [](ThreeApps& w) {
         w.open(w.mail, "m1", kLeft);
         w.open(w.notes, "n1", kRight);
       },
       "Notes", "n1 m1"},
      {"a minimized window activates nothing",
       [](ThreeApps& w) {
         w.open(w.mail, "m1", kLeft);
         // Mail stays in front although Notes opened a window last, and n1 is missing from the
         // order because it is minimized.
         w.open(w.notes, "n1", kRight, [](WindowParams& p) { p.minimized = true; });
       },
       "Mail", "m1"},
      {"a background window opens behind the front application's windows",
       [](ThreeApps& w) {
         w.open(w.mail, "m1", kLeft);
         w.open(w.mail, "m2", kRight);
         w.open(w.notes, "n1", kMiddle);
         // p1 goes behind n1, the front application's only window, but still ahead of Mail's m2
         // and m1, which were opened earlier.
         w.open(w.paint, "p1", kMiddle, [](WindowParams& p) { p.background = true; });
       },
       "Notes", "n1 p1 m2 m1"},
      {"a background window with none in front is in front, activating nothing",
       [](ThreeApps& w) {
         w.open(w.paint, "p1", kMiddle, [](WindowParams& p) { p.background = true; });
       },
       "none", "p1"},
      {"a press on another application's window activates it and raises only that window",
       [](ThreeApps& w) {
         w.open(w.mail, "m1", kLeft);
         w.open(w.mail, "m2", Rect{{120, 120}, {400, 300}});
         w.open(w.notes, "n1", kMiddle);
         // Before the click the order is n1 m2 m1. At x 110 only m1 is hit, since m2 starts at 120
         // and n1 at 300. Only m1 moves, so Mail's other window m2 stays behind n1.
         w.click({110, 300});  // m1's content, where m2 does not reach
       },
       "Mail", "m1 n1 m2"},
      {"hiding the front application brings forward the owner of the front-most window",
       [](ThreeApps& w) {
         w.open(w.mail, "m1", kLeft);
         w.open(w.paint, "p1", kRight);
         w.open(w.notes, "n1", kMiddle);
         // With n1 gone the order is p1 m1, so Paint takes over although Mail was the first
         // application to open a window.
         w.desktop.processes().setHidden(w.notes, true);
       },
       "Paint", "p1 m1"},
      {"a palette on top does not make its application the front one",
       [](ThreeApps& w) {
         w.open(w.mail, "m1", kLeft);
         w.open(w.paint, "tools", kRight, [](WindowParams& p) {
           p.kind = WindowKind::floating;
           p.hides = false;  // shown while Paint is not in front
         });
         w.open(w.notes, "n1", kMiddle);
         // Ending Notes leaves the palette in first place on screen, yet the choice skips it and
         // falls on Mail, the owner of the front-most window that is not floating.
         w.desktop.processes().endProcess(w.notes);
       },
       "Mail", "tools m1"},
      {"with no window left on screen none is in front",
       [](ThreeApps& w) {
         w.open(w.mail, "m1", kLeft);
         w.desktop.processes().setHidden(w.mail, true);
       },
       "none", ""},
      {"unhide activates",
       [](ThreeApps& w) {
         w.open(w.mail, "m1", kLeft);
         w.open(w.notes, "n1", kRight);
         // Notes is already in front here, so hiding Mail changes nothing there; it is the unhide
         // that brings Mail forward and puts m1 ahead of n1.
         w.desktop.processes().setHidden(w.mail, true);
         w.desktop.processes().setHidden(w.mail, false);
       },
       "Mail", "m1 n1"},
      {"an application stays in front when its last window closes",
       [](ThreeApps& w) {
         w.open(w.mail, "m1", kLeft);
         const WindowHandle n1 = w.open(w.notes, "n1", kRight);
         // Unlike hiding or ending the application, closing its last window does not pass the
         // front on, even though Mail's m1 is now the only window on screen.
         w.desktop.windows().close(n1);
       },
       "Notes", "m1"},
      {"an application stays in front when its last window is minimized",
       [](ThreeApps& w) {
         w.open(w.mail, "m1", kLeft);
         const WindowHandle n1 = w.open(w.notes, "n1", kRight);
         w.desktop.windows().setMinimized(n1, true);
       },
       "Notes", "m1"},
  };
  // A fresh world for each row keeps windows and activations of one row from leaking into the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThreeApps w;
    c.play(w);
    EXPECT_EQ(w.front(), c.front);
    EXPECT_EQ(w.order(), c.order);
  }
}

TEST(WorldActivationTest, AClickMakesTheWindowItsApplicationsFocusedOne) {
  ThreeApps w;
  const WindowHandle m1 = w.open(w.mail, "m1", kLeft);
  w.open(w.mail, "m2", kRight);
  EXPECT_EQ(w.focusedTitle(w.mail), "m2");
  w.click(w.at(m1, WindowArea::title));
  EXPECT_EQ(w.focusedTitle(w.mail), "m1");
  // The same answer is read once more through the accessibility elements, so the attribute and the
  // process list have to agree.
  EXPECT_EQ(w.text(w.element(w.appElement(w.mail), "AXFocusedWindow"), "AXTitle"), "m1");
  // A background window is its application's focused window all the same.
  w.open(w.notes, "n1", kMiddle);
  // The two notions part here: Notes keeps the front, while Mail's own focus moves from m1 to the
  // new m3.
  w.open(w.mail, "m3", kMiddle, [](WindowParams& p) { p.background = true; });
  EXPECT_EQ(w.front(), "Notes");
  EXPECT_EQ(w.focusedTitle(w.mail), "m3");
}

// Mail with windows on Spaces of the one screen; a Notes window in front on Space 1.
struct OnSpaces : ThreeApps {
  // The Space is set before more runs, so more may still change it. Capturing by reference is fine
  // because open() calls the function before it returns. All these windows share the kLeft frame,
  // as only their Space matters.
  WindowHandle on(AppHandle owner, const std::string& title, int space,
                  std::function<void(WindowParams&)> more = {}) {
    return open(owner, title, kLeft, [&](WindowParams& p) {
      p.space = space;
      if (more) more(p);
    });
  }
};

TEST(WorldActivationTest, ActivatingSwitchesToASpaceWithTheApplicationsWindows) {
  struct Case {
    const char* name;
    std::function<void(OnSpaces&)> play;
    int space;  // current afterwards
    const char* mailFocused;
  };
  // Shared by name with the row that needs it, which is why that row's function captures by
  // reference; both live until the test ends.
  const auto minimized = [](WindowParams& p) { p.minimized = true; };
  const std::vector<Case> cases = {
      {"none on screen: the Space of its only window",
       [](OnSpaces& w) {
         // Opening n1 last, on Space 1, puts Notes in front with Space 1 shown, so the activation
         // has something to change.
         w.on(w.mail, "m2", 2);
         w.on(w.notes, "n1", 1);
         w.desktop.processes().activate(w.mail);
       },
       2, "m2"},
      {"the Space of its front-most window",
       [](OnSpaces& w) {
         w.on(w.mail, "m2", 2);
         // m3 is opened after m2 and so is the front-most of Mail's windows, which makes Space 3
         // the target rather than 2.
         w.on(w.mail, "m3", 3);
         w.on(w.notes, "n1", 1);
         w.desktop.processes().activate(w.mail);
       },
       3, "m3"},
      {"one on screen: no switch, and that one is focused",
       [](OnSpaces& w) {
         w.on(w.mail, "m1", 1);
         // m2 is opened later than m1 but on a Space that is not shown. Activation prefers the
         // window already on screen, so the Space stays 1 and m1 has the focus.
         w.on(w.mail, "m2", 2);
         w.on(w.notes, "n1", 1);
         w.desktop.processes().activate(w.mail);
       },
       1, "m1"},
      {"a minimized window elsewhere does not count",
       [&](OnSpaces& w) {
         w.on(w.mail, "m2", 2, minimized);
         w.on(w.notes, "n1", 1);
         w.desktop.processes().activate(w.mail);
       },
       1, "none"},
      {"unhiding switches as well",
       [](OnSpaces& w) {
         w.on(w.mail, "m2", 2);
         w.on(w.notes, "n1", 1);
         w.desktop.processes().setHidden(w.mail, true);
         w.desktop.processes().setHidden(w.mail, false);
       },
       2, "m2"},
      {"the program's own activation switches no Space",
       [](OnSpaces& w) {
         w.on(w.mail, "m2", 2);
         w.on(w.notes, "n1", 1);
         // The second argument turns the Space switch off. Mail still comes to the front, but with
         // nothing of its own on Space 1 it reports no focused window.
         w.desktop.processes().activate(w.mail, false);
       },
       1, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OnSpaces w;
    c.play(w);
    EXPECT_EQ(w.desktop.spaces().current(0), c.space);
    EXPECT_EQ(w.front(), "Mail");
    auto focused = w.desktop.processes().focusedWindow(w.mail);
    // The title is looked up by handle and not among the windows on screen, so it would be found
    // even for a focused window on a Space that is not shown.
    EXPECT_EQ(focused ? w.desktop.windows().window(*focused)->params.title : "none", c.mailFocused);
  }
}

TEST(WorldActivationTest, TheFocusedWindowMovesOnWhenItLeavesTheScreen) {
  struct Case {
    const char* name;
    std::function<void(OnSpaces&, WindowHandle m1, WindowHandle m2)> play;
    const char* focused;  // Mail's, afterwards
  };
  // Each row starts with m1 and m2 on screen and m2 focused, so "m1" means the focus moved on and
  // "m2" that it stayed.
  const std::vector<Case> cases = {
      {"closed", [](OnSpaces& w, WindowHandle, WindowHandle m2) { w.desktop.windows().close(m2); },
       "m1"},
      {"minimized",
       [](OnSpaces& w, WindowHandle, WindowHandle m2) {
         w.desktop.windows().setMinimized(m2, true);
       },
       "m1"},
      {"moved to a Space not shown",
       [](OnSpaces& w, WindowHandle, WindowHandle m2) { w.desktop.windows().moveToSpace(m2, 2); },
       "m1"},
      {"another window moved away",
       [](OnSpaces& w, WindowHandle m1, WindowHandle) { w.desktop.windows().moveToSpace(m1, 2); },
       "m2"},
      {"none left on screen",
       [](OnSpaces& w, WindowHandle m1, WindowHandle m2) {
         // Moving m1 first leaves the focus on m2; when m2 follows, no window on screen is left to
         // take it.
         w.desktop.windows().moveToSpace(m1, 2);
         w.desktop.windows().moveToSpace(m2, 2);
       },
       "none"},
      {"a Space switch changes no focused window",
       [](OnSpaces& w, WindowHandle, WindowHandle) { w.desktop.spaces().show(2); }, "m2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OnSpaces w;
    // Opened in the background so that Notes is not activated by it. The rows that move windows to
    // Space 2 or show it rely on that Space being there.
    w.on(w.notes, "n2", 2, [](WindowParams& p) { p.background = true; });  // makes Space 2
    const WindowHandle m1 = w.on(w.mail, "m1", 1);
    const WindowHandle m2 = w.open(w.mail, "m2", kRight);
    c.play(w, m1, m2);
    auto focused = w.desktop.processes().focusedWindow(w.mail);
    EXPECT_EQ(focused ? w.desktop.windows().window(*focused)->params.title : "none", c.focused);
  }
}

TEST(WorldActivationTest, CommandWNeverClosesAWindowThatIsNotOnScreen) {
  OnSpaces w;
  const WindowHandle m1 = w.on(w.mail, "m1", 1);
  // Opened on a Space not shown, it is Mail's focused window all the same.
  const WindowHandle m2 = w.on(w.mail, "m2", 2);
  // The rest of the test means something only if the focused window is the unseen one, so the test
  // stops here otherwise.
  ASSERT_EQ(w.desktop.processes().focusedWindow(w.mail), m2);
  // Space 1 is still shown, so m2 is focused but out of sight. The key must neither close it nor
  // fall back to the visible m1.
  w.desktop.key(kModifierCommand, "w", false);
  EXPECT_TRUE(w.desktop.windows().isOpen(m2));
  EXPECT_TRUE(w.desktop.windows().isOpen(m1));
  // Once the person sees it, it closes.
  w.desktop.spaces().show(2);
  w.desktop.key(kModifierCommand, "w", false);
  EXPECT_FALSE(w.desktop.windows().isOpen(m2));
}

TEST(WorldActivationTest, AHigherLayerStaysAboveWhicheverApplicationIsInFront) {
  ThreeApps w;
  w.open(w.paint, "tools", kMiddle, [](WindowParams& p) {
    p.kind = WindowKind::floating;
    p.hides = false;  // shown while Paint is not in front
  });
  // m1 is opened after the palette and still lands below it, because a window comes to the front
  // within its own layer only.
  const WindowHandle m1 = w.open(w.mail, "m1", kLeft);
  EXPECT_EQ(w.order(), "tools m1");
  // m1 covers x 100 to 500 and the palette starts at 300, so x 150 can only hit m1.
  w.click({150, 300});  // m1, where the palette does not reach
  EXPECT_EQ(w.front(), "Mail");
  EXPECT_EQ(w.order(), "tools m1");
  // Focusing by call, without a click, has to respect the layers in the same way.
  w.desktop.windows().focus(m1);
  EXPECT_EQ(w.order(), "tools m1") << "in front of every window of its own layer";
}

}  // namespace
}  // namespace vespane::desktop
