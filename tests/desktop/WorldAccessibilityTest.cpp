/*
 * Pins down how the simulated desktop answers Accessibility queries, so that tests built on it can
 * rely on the answers. Each test arranges applications and windows on the desktop side and then
 * asks through the program's own Accessibility service, by attribute or by screen point. Time is
 * the desktop's simulated clock, which a query moves forward by the time it would have taken.
 * Changes to windows, trust and faults show in the next query. Table cases that change anything
 * get a world of their own; the geometry cases only read and share one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktop/AxWorld.hpp"

namespace vespane::desktop {
namespace {

using test::AxWorld;
using test::titled;

using Titles = std::vector<std::string>;

// A window is listed when it belongs to the application, is open, has an element, and is either on
// the current Space or minimized. The order is front to back, so without a focus change the window
// opened last comes first.
TEST(WorldAccessibilityTest, WindowsListsTheCurrentSpaceAndMinimizedOnesFrontToBack) {
  struct Case {
    const char* name;
    std::function<void(AxWorld&, AppHandle)> setup;
    Titles expected;
  };
  const std::vector<Case> cases = {
      {"no window is an empty list, not a failure", [](AxWorld&, AppHandle) {}, {}},
      {"other Space left out",
       [](AxWorld& w, AppHandle a) {
         w.window(a, titled("here"));
         WindowParams there = titled("there");
         there.space = 2;
         w.window(a, there);
       },
       {"here"}},
      {"minimized on another Space kept",
       [](AxWorld& w, AppHandle a) {
         w.window(a, titled("here"));
         WindowParams there = titled("there");
         there.space = 2;
         // Being minimized is what gets this window listed in spite of its Space. It was opened
         // last and so stands before "here".
         there.minimized = true;
         w.window(a, there);
       },
       {"there", "here"}},
      {"front to back after focus",
       [](AxWorld& w, AppHandle a) {
         const WindowHandle back = w.window(a, titled("first"));
         w.window(a, titled("second"));
         // By order of opening the list would be "second", "first"; focus moves the older window
         // to the front.
         w.desktop.windows().focus(back);
       },
       {"first", "second"}},
      {"the other Space once it is current",
       [](AxWorld& w, AppHandle a) {
         w.window(a, titled("here"));
         WindowParams there = titled("there");
         there.space = 2;
         w.window(a, there);
         // Showing Space 2 swaps the two: "there" becomes listed and "here", left on the first
         // Space, drops out.
         w.desktop.spaces().show(2);
       },
       {"there"}},
      {"window without an element, closed window",
       [](AxWorld& w, AppHandle a) {
         w.window(a, titled("kept"));
         WindowParams bare = titled("bare");
         bare.hasAX = false;
         w.window(a, bare);
         // Opened and closed at once, so that only "kept" remains of three windows.
         w.desktop.windows().close(w.window(a, titled("closed")));
       },
       {"kept"}},
      {"another application's windows left out",
       [](AxWorld& w, AppHandle a) {
         w.window(a, titled("mine"));
         w.window(w.app("Other"), titled("theirs"));
       },
       {"mine"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    const AppHandle a = w.app("Notes");
    c.setup(w, a);
    // The expected list is wrapped in an optional, so an unreadable list, which comes back as
    // none, cannot pass for an empty one.
    EXPECT_EQ(w.windowTitles(a), std::optional<Titles>(c.expected));
  }
}

// One query on a slow application's element: what it answers and how long it takes.
TEST(WorldAccessibilityTest, MessagingTimeoutPerReferenceWithProcessDefault) {
  struct Case {
    const char* name;
    double latency;
    bool dead;
    std::vector<float> systemWide;  // timeouts set on the system-wide element, in order
    std::vector<float> own;         // timeouts set on the queried reference, in order
    AXError status;
    double elapsed;
  };
  // The limit is the reference's own timeout if that is not 0, else the system-wide one if that is
  // not 0, else 6 s. A query takes the shorter of latency and limit, and succeeds when the latency
  // is no greater than the limit: 0.2 s against 0.15 s fails after 0.15 s, while 0.15 s against
  // 0.15 s answers. A dead application uses up the whole limit even with no latency.
  const std::vector<Case> cases = {
      {"default 6 s waits for a slow answer", 1.0, false, {}, {}, AXError::success, 1.0},
      {"own timeout below the latency", 0.2, false, {}, {0.15f}, AXError::cannotComplete, 0.15},
      {"latency equal to the timeout answers", 0.15, false, {}, {0.15f}, AXError::success, 0.15},
      {"system-wide sets the default", 1.0, false, {0.5f}, {}, AXError::cannotComplete, 0.5},
      {"own timeout beats the default", 1.0, false, {0.5f}, {2.0f}, AXError::success, 1.0},
      {"0 on system-wide resets to 6 s", 1.0, false, {0.5f, 0.0f}, {}, AXError::success, 1.0},
      {"0 on the reference falls back", 1.0, false, {}, {0.15f, 0.0f}, AXError::success, 1.0},
      {"dead application costs the timeout", 0.0, true, {}, {0.15f}, AXError::cannotComplete, 0.15},
      {"dead application, default timeout", 0.0, true, {}, {}, AXError::cannotComplete, 6.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    AppParams params;
    params.axLatency = fromSeconds(c.latency);
    params.axDead = c.dead;
    const AppHandle a = w.app("Slow", params);
    // Every round makes a new system-wide reference, yet the setting holds, because on that
    // element it changes the default of the process.
    for (float t : c.systemWide)
      ASSERT_EQ(w.ax().setMessagingTimeout(w.ax().createSystemWide(), t), AXError::success);
    // The same reference has to be used for the timeouts and the query, since a second one for the
    // same application would have no timeout of its own.
    const AXElement element = w.appElement(a);
    for (float t : c.own) ASSERT_EQ(w.ax().setMessagingTimeout(element, t), AXError::success);
    const Micros before = w.desktop.now();
    auto r = w.ax().copyAttributeValue(element, "AXRole");
    EXPECT_EQ(r.status, c.status);
    // The comparison is exact, so the float timeout 0.15f and the double 0.15 must come to the
    // same number of Micros.
    EXPECT_EQ(w.desktop.now() - before, fromSeconds(c.elapsed));
  }
}

TEST(WorldAccessibilityTest, ATimeoutHoldsForOneReferenceOnly) {
  AxWorld w;
  AppParams params;
  // Half a second lies between the bounded reference's 0.15 s and both defaults used here, 6 s and
  // later 1 s, so the status alone tells which limit applied.
  params.axLatency = fromSeconds(0.5);
  const AppHandle a = w.app("Slow", params);
  w.window(a, titled("doc"));
  const AXElement bounded = w.appElement(a);
  const AXElement other = w.appElement(a);
  // Equality looks at the element meant and not at the timeout; without this the test would not
  // show that equal references can behave differently.
  ASSERT_TRUE(bounded == other);
  ASSERT_EQ(w.ax().setMessagingTimeout(bounded, 0.15f), AXError::success);

  EXPECT_EQ(w.ax().copyAttributeValue(bounded, "AXRole").status, AXError::cannotComplete);
  EXPECT_EQ(w.ax().copyAttributeValue(other, "AXRole").status, AXError::success)
      << "an equal reference must keep the default timeout";

  // A reference that a query returns starts without a timeout of its own.
  ASSERT_EQ(w.ax().setMessagingTimeout(w.ax().createSystemWide(), 1.0f), AXError::success);
  // Asked through the reference without a timeout, as the bounded one would give up after 0.15 s.
  const AXElement window = w.element(other, "AXFocusedWindow");
  ASSERT_FALSE(window.isNull());
  // The process default of 1 s applies to the new reference but is not recorded as its own.
  EXPECT_EQ(window.ownTimeout(), std::nullopt);
  EXPECT_EQ(w.ax().copyAttributeValue(window, "AXRole").status, AXError::success);
}

TEST(WorldAccessibilityTest, EveryQueryFailsWithoutTrustAndTakesNoTime) {
  AxWorld w;
  const AppHandle a = w.app("Notes");
  const WindowHandle win = w.window(a);
  // Fetched while trust is still there, because no query could supply it later. It shows that an
  // element already in hand stops working too.
  const AXElement button = w.elementAt(*w.desktop.windows().partPoint(win, WindowArea::close));
  ASSERT_FALSE(button.isNull());
  w.desktop.setAccessibilityTrusted(false);
  EXPECT_FALSE(w.ax().isProcessTrusted());

  // The point comes from the desktop's window geometry, not from an Accessibility query, so it can
  // be had without trust.
  const Point p = *w.desktop.windows().partPoint(win, WindowArea::close);
  EXPECT_EQ(w.ax().copyAttributeValue(w.appElement(a), "AXWindows").status, AXError::apiDisabled);
  EXPECT_EQ(w.ax()
                .copyElementAtPosition(w.ax().createSystemWide(), static_cast<float>(p.x),
                                       static_cast<float>(p.y))
                .status,
            AXError::apiDisabled);
  EXPECT_EQ(w.ax().getPid(button).status, AXError::apiDisabled);
  EXPECT_EQ(w.ax().performAction(button, "AXPress"), AXError::apiDisabled);
  // The refused press must also have had no effect on the window.
  EXPECT_TRUE(w.desktop.windows().isOpen(win));
  // The clock starts at 0 and has not moved through the whole test.
  EXPECT_EQ(w.desktop.now(), 0);
}

TEST(WorldAccessibilityTest, PartsSitWhereTheTitleBarGeometrySays) {
  struct Case {
    const char* name;
    Point point;  // for a window at 100,100 800x600
    std::optional<std::string> role;
    std::optional<std::string> subrole;
  };
  // Parts include their left and top edges but not their right and bottom ones. The close button
  // covers x from 108 up to 122 and y from 107 up to 121, so 121.9, 120.9 still hits it, while x
  // 122 or y 121 falls through to the window.
  const std::vector<Case> cases = {
      {"close button's top-left corner", {108, 107}, "AXButton", "AXCloseButton"},
      {"close button's last point", {121.9, 120.9}, "AXButton", "AXCloseButton"},
      {"just right of the close button", {122, 114}, "AXWindow", "AXStandardWindow"},
      {"just below the close button", {115, 121}, "AXWindow", "AXStandardWindow"},
      {"minimize button", {128, 107}, "AXButton", "AXMinimizeButton"},
      {"zoom button", {61.9 + 100, 120}, "AXButton", "AXZoomButton"},
      {"title text", {170, 106}, "AXStaticText", std::nullopt},
      {"title text's end", {829.9, 121.9}, "AXStaticText", std::nullopt},
      {"title bar outside every part", {103, 103}, "AXWindow", "AXStandardWindow"},
      {"toolbar", {500, 128}, "AXToolbar", std::nullopt},
      {"content", {500, 152}, "AXTextArea", std::nullopt},
      {"outside the window", {99, 300}, std::nullopt, std::nullopt},
  };
  AxWorld w;
  const WindowHandle win = w.window(w.app("Notes"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AXElement hit = w.elementAt(c.point);
    if (!c.role) {
      EXPECT_TRUE(hit.isNull());
      continue;
    }
    ASSERT_FALSE(hit.isNull());
    EXPECT_EQ(w.text(hit, "AXRole"), c.role);
    // A part without a subrole reads as none, which must match the none in the table.
    EXPECT_EQ(w.text(hit, "AXSubrole"), c.subrole);
  }
  // The points a person aims at.
  EXPECT_EQ(*w.desktop.windows().partPoint(win, WindowArea::close), (Point{115, 114}));
  // The aiming points are the centres of the parts: the minimize button begins at 128, 107 and is
  // 14 points wide and high, which gives 135, 114.
  EXPECT_EQ(*w.desktop.windows().partPoint(win, WindowArea::minimize), (Point{135, 114}));
  EXPECT_EQ(*w.desktop.windows().partPoint(win, WindowArea::zoom), (Point{155, 114}));
  // The title text runs from 170 to 830 across and from 106 to 122 down, so its centre is 500,
  // 114.
  EXPECT_EQ(*w.desktop.windows().partPoint(win, WindowArea::title), (Point{500, 114}));
  EXPECT_EQ(*w.desktop.windows().partPoint(win, WindowArea::toolbar), (Point{500, 140}));
}

TEST(WorldAccessibilityTest, CloseButtonNestingAndInnerElement) {
  struct Case {
    // Steps from the button up to the window, so 1 makes it a direct child.
    int closeDepth;
    // Puts an image inside the button. The image is hit first and adds a step, so depth 9 with an
    // image and depth 10 without one both give 10 levels.
    bool inner;
    int levelsToWindow;  // parents walked from the hit element to the window
  };
  for (const Case c : {Case{1, false, 1}, Case{1, true, 2}, Case{3, false, 3}, Case{9, true, 10},
                       Case{10, false, 10}}) {
    SCOPED_TRACE("close-depth " + std::to_string(c.closeDepth) + (c.inner ? " inner" : ""));
    AxWorld w;
    WindowParams params;
    params.closeDepth = c.closeDepth;
    params.closeInner = c.inner;
    const WindowHandle win = w.window(w.app("Deep"), params);
    AXElement e = w.elementAt(*w.desktop.windows().partPoint(win, WindowArea::close));
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(w.text(e, "AXRole"), c.inner ? "AXImage" : "AXButton");
    AXElement button;
    int levels = 0;
    // The bound of 50 ends the walk if the chain of parents never reaches a window; the count
    // below then fails instead of the test hanging.
    while (w.text(e, "AXRole") != "AXWindow" && levels < 50) {
      // With an inner image the first element is not the button, so the button is picked up on the
      // way.
      if (w.text(e, "AXSubrole") == "AXCloseButton") button = e;
      e = w.element(e, "AXParent");
      ++levels;
    }
    EXPECT_EQ(levels, c.levelsToWindow);
    // The walk has ended on the window, whose attribute leads straight to the button however
    // deeply it is nested.
    EXPECT_TRUE(w.element(e, "AXCloseButton") == button);
  }
}

TEST(WorldAccessibilityTest, ElementAtPositionIsTheFrontMostOnScreenWindows) {
  struct Case {
    const char* name;
    std::function<void(Desktop&, AppHandle front, WindowHandle frontWindow)> setup;
    // True when the front application still answers at the shared point, false when the window
    // behind it does.
    bool frontAnswers;
  };
  const std::vector<Case> cases = {
      {"the window opened last", [](Desktop&, AppHandle, WindowHandle) {}, true},
      {"minimized",
       [](Desktop& d, AppHandle, WindowHandle w) { d.windows().setMinimized(w, true); }, false},
      {"hidden application",
       [](Desktop& d, AppHandle a, WindowHandle) { d.processes().setHidden(a, true); }, false},
      {"moved to another Space",
       [](Desktop& d, AppHandle a, WindowHandle w) {
         WindowParams there;  // makes Space 2
         there.space = 2;
         // Minimized as well, so this helper window cannot be the one that answers at the point.
         there.minimized = true;
         d.windows().openWindow(a, there);
         d.windows().moveToSpace(w, 2);
       },
       false},
      {"closed", [](Desktop& d, AppHandle, WindowHandle w) { d.windows().close(w); }, false},
      {"the application ended",
       [](Desktop& d, AppHandle a, WindowHandle) { d.processes().endProcess(a); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    const AppHandle back = w.app("Back");
    w.window(back);
    const AppHandle front = w.app("Front");
    const WindowHandle frontWindow = w.window(front);
    c.setup(w.desktop, front, frontWindow);
    const AXElement hit = w.elementAt({400, 400});
    ASSERT_FALSE(hit.isNull());
    // The two windows belong to different applications, so the process identifier is enough to
    // tell which one was hit.
    EXPECT_EQ(w.ax().getPid(hit).value, w.desktop.processes().pid(c.frontAnswers ? front : back));
  }

  // Three windows overlap at 400, 400. "Later" is opened last but on layer 0, so "Floating" on
  // layer 3 still wins; the layer counts before the order of opening.
  AxWorld w;
  WindowParams low;
  low.layer = 0;
  w.window(w.app("Low"), low);
  WindowParams high;
  high.layer = 3;
  const AppHandle floating = w.app("Floating");
  w.window(floating, high);
  w.window(w.app("Later"), low);
  EXPECT_EQ(w.ax().getPid(w.elementAt({400, 400})).value, w.desktop.processes().pid(floating))
      << "a higher layer stays in front of a window opened later";
  // This point lies outside all three windows, and a miss is reported as noValue, not as success
  // with an empty element.
  const auto nothing = w.ax().copyElementAtPosition(w.ax().createSystemWide(), 1300, 850);
  EXPECT_EQ(nothing.status, AXError::noValue);
}

// A window the window server lists but that has no Accessibility element: nothing of the
// Accessibility interface leads to it, not even a point on it.
TEST(WorldAccessibilityTest, AWindowWithoutAnElementIsReachedByNoQuery) {
  AxWorld w;
  const AppHandle a = w.app("Notes");
  w.window(a, titled("behind"));
  WindowParams bare = titled("bare");
  bare.hasAX = false;
  const WindowHandle front = w.window(a, bare);
  // Makes the bare window the one that AXFocusedWindow would name. The answer is then noValue and
  // does not fall back to "behind".
  w.desktop.windows().focus(front);
  EXPECT_EQ(w.windowTitles(a), (std::vector<std::string>{"behind"}));
  EXPECT_EQ(w.ax().copyAttributeValue(w.appElement(a), "AXFocusedWindow").status, AXError::noValue);
  // Both windows cover this point. The search stops at the front window even though it has no
  // element to give.
  const auto hit = w.ax().copyElementAtPosition(w.ax().createSystemWide(), 400, 400);
  EXPECT_EQ(hit.status, AXError::noValue) << "not the element of the window behind either";
}

TEST(WorldAccessibilityTest, WindowAttributesByParams) {
  struct Case {
    const char* name;
    std::function<void(WindowParams&)> setup;
    const char* attribute;
    // A value of the wrong type still arrives with success, as the number 0 does for a subrole, so
    // a reader has to check the type as well as the status.
    std::optional<Value> expected;  // none: an error status
  };
  const std::vector<Case> cases = {
      {"standard", [](WindowParams&) {}, "AXSubrole", Value("AXStandardWindow")},
      {"dialog", [](WindowParams& s) { s.kind = WindowKind::dialog; }, "AXSubrole",
       Value("AXDialog")},
      {"floating", [](WindowParams& s) { s.kind = WindowKind::floating; }, "AXSubrole",
       Value("AXFloatingWindow")},
      {"system dialog", [](WindowParams& s) { s.kind = WindowKind::systemDialog; }, "AXSubrole",
       Value("AXSystemDialog")},
      {"subrole text",
       [](WindowParams& s) {
         s.subroleMode = WindowParams::Subrole::text;
         s.subrole = "AXUnknown";
       },
       "AXSubrole", Value("AXUnknown")},
      {"no subrole", [](WindowParams& s) { s.subroleMode = WindowParams::Subrole::none; },
       "AXSubrole", std::nullopt},
      {"subrole of a wrong type",
       [](WindowParams& s) { s.subroleMode = WindowParams::Subrole::bad; }, "AXSubrole", Value(0)},
      {"not full screen", [](WindowParams&) {}, "AXFullScreen", Value(false)},
      {"full screen", [](WindowParams& s) { s.fullscreen = true; }, "AXFullScreen", Value(true)},
      {"no full-screen attribute",
       [](WindowParams& s) { s.fullScreenAttr = WindowParams::FullScreenAttr::none; },
       "AXFullScreen", std::nullopt},
      {"full-screen attribute of a wrong type",
       [](WindowParams& s) { s.fullScreenAttr = WindowParams::FullScreenAttr::bad; },
       "AXFullScreen", Value(1)},
      {"no close button", [](WindowParams& s) { s.hasCloseButton = false; }, "AXCloseButton",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    WindowParams params;
    c.setup(params);
    const AppHandle a = w.app("Notes");
    w.window(a, params);
    // The application has a single window, so its focused window is the one the case has set up.
    const AXElement window = w.element(w.appElement(a), "AXFocusedWindow");
    ASSERT_FALSE(window.isNull());
    auto r = w.ax().copyAttributeValue(window, c.attribute);
    if (c.expected) {
      EXPECT_EQ(r.status, AXError::success);
      EXPECT_EQ(r.value, c.expected);
    } else {
      // Only failure is required here; which error is reported is left open.
      EXPECT_NE(r.status, AXError::success);
    }
  }
}

TEST(WorldAccessibilityTest, FaultsLastForTheirCountOrUntilCleared) {
  AxWorld w;
  const AppHandle a = w.app("Faulty");
  w.window(a);
  const AppHandle b = w.app("Fine");
  w.window(b);
  // Makes a new reference for every read, so a fault's count runs per application and attribute,
  // not per reference.
  auto status = [&](AppHandle app, const char* attribute) {
    return w.ax().copyAttributeValue(w.appElement(app), attribute).status;
  };
  // Success alone is not enough, because a fault can also deliver a value that is not a list.
  auto isList = [&](AppHandle app) {
    auto r = w.ax().copyAttributeValue(w.appElement(app), "AXWindows");
    return r.status == AXError::success && r.value && r.value->asArray();
  };

  // The last argument is the number of reads that fail. Reads of another application or another
  // attribute in between do not use it up.
  w.desktop.setAXFault(a, "AXWindows", AXError::cannotComplete, 2);
  EXPECT_EQ(status(b, "AXWindows"), AXError::success) << "a fault belongs to one application";
  EXPECT_EQ(status(a, "AXFocusedWindow"), AXError::success) << "and to one attribute";
  EXPECT_EQ(status(a, "AXWindows"), AXError::cannotComplete);
  EXPECT_EQ(status(a, "AXWindows"), AXError::cannotComplete);
  EXPECT_EQ(status(a, "AXWindows"), AXError::success) << "two reads, then healed";

  // No error means success with a value of the wrong type, and no count means the fault stays
  // until it is cleared.
  w.desktop.setAXFault(a, "AXWindows", std::nullopt, std::nullopt);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(status(a, "AXWindows"), AXError::success);
    EXPECT_FALSE(isList(a)) << "a wrong type on every read";
  }
  w.desktop.clearAXFault(a, "AXWindows");
  EXPECT_TRUE(isList(a));

  // A fault on a window attribute reaches the windows' elements too.
  w.desktop.setAXFault(a, "AXSubrole", AXError::noValue, 1);
  // Fetching the window reads AXFocusedWindow and so leaves the single AXSubrole fault for the
  // next line. The read after that one is normal again.
  const AXElement window = w.element(w.appElement(a), "AXFocusedWindow");
  EXPECT_EQ(w.ax().copyAttributeValue(window, "AXSubrole").status, AXError::noValue);
  EXPECT_EQ(w.text(window, "AXSubrole"), "AXStandardWindow");
}

TEST(WorldAccessibilityTest, PressingTheCloseButtonAsksTheOwnerToClose) {
  AxWorld w;
  const AppHandle a = w.app("Notes");
  const WindowHandle win = w.window(a);
  // The title text belongs to the same window but cannot be pressed, so the attempt is refused and
  // the window stays open.
  const AXElement title = w.elementAt(*w.desktop.windows().partPoint(win, WindowArea::title));
  EXPECT_EQ(w.ax().performAction(title, "AXPress"), AXError::actionUnsupported);
  EXPECT_TRUE(w.desktop.windows().isOpen(win));

  // Reached through attributes this time, not through a point on the screen. The reference is kept
  // for a second press once the window is gone.
  const AXElement button =
      w.element(w.element(w.appElement(a), "AXFocusedWindow"), "AXCloseButton");
  EXPECT_EQ(w.ax().performAction(button, "AXPress"), AXError::success);
  EXPECT_FALSE(w.desktop.windows().isOpen(win));
  // The press goes to the owner as a request to close, recorded once, and the window closes as a
  // result.
  ASSERT_EQ(w.count(Happening::Kind::closeRequested), 1u);
  EXPECT_EQ(w.ax().performAction(button, "AXPress"), AXError::invalidUIElement)
      << "the button went with its window";
}

}  // namespace
}  // namespace vespane::desktop
