// What a person's hand does on a title bar: the buttons, enabled by the window's style, act on
// an inactive window without activating it; the bar itself drags the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Window.hpp"
#include "tests/desktop/AxWorld.hpp"

namespace vespane::desktop {
namespace {

using test::AxWorld;
using test::titled;

// Plays pointer gestures on a simulated desktop, then compares what the process list, window list,
// Spaces, window server and Accessibility say about the result. Apart from the sheet test, each
// test walks a table of cases and builds a fresh world per case, so no state leaks from one case
// into the next. Points are looked up by window part, and a gesture must run as press, drags,
// release before its outcome is read. The two frames here do not overlap (the first ends at x 700,
// the second starts at 800), so a press on the back window cannot land on the front one.
const Rect kBack{{100, 100}, {600, 400}};
const Rect kFront{{800, 200}, {500, 400}};

// Mail's window m1 behind Notes's n1, Notes in front; the program runs without a window.
struct TwoApps : AxWorld {
  // Both apps start before the constructor body runs, so the handles are ready when the windows
  // open.
  AppHandle mail = app("Mail");
  AppHandle notes = app("Notes");
  WindowHandle m1 = 0, n1 = 0;

  // `more` runs after the title and frame are set, so a case can override either of them as well
  // as add to them. The order of the two window calls matters: n1 opens last, which is what leaves
  // Notes in front.
  explicit TwoApps(const std::function<void(WindowParams&)>& more = {}) {
    WindowParams params = titled("m1");
    params.frame = kBack;
    if (more) more(params);
    m1 = window(mail, params);
    n1 = window(notes, titled("n1", WindowParams{.frame = kFront}));
  }
  std::string front() const {
    // The three outcomes stay distinct in a failure message: a name, "?" for a front process
    // without a name, "none" for no front process.
    auto f = desktop.processes().frontmost();
    return f ? desktop.processes().appName(*f).value_or("?") : "none";
  }
  // The titles on screen, front to back.
  std::string order() const {
    // Titles are joined by single spaces, so n1 in front of m1 reads "n1 m1", and a window that is
    // closed, minimized or on another Space simply drops out of the text.
    std::string out;
    for (const ShownWindow& s : desktop.windows().windowsOnScreen())
      out += (out.empty() ? "" : " ") + s.title;
    return out;
  }
  std::optional<bool> enabled(WindowHandle win, const char* button) {
    const AXElement window =
        element(appElement(*desktop.windows().ownerOf(win)), "AXFocusedWindow");
    auto r = ax().copyAttributeValue(element(window, button), "AXEnabled");
    if (r.status != AXError::success || !r.value || !r.value->asBool()) return std::nullopt;
    return *r.value->asBool();
  }
};

// A click is given as two halves because a button acts only when press and release fall on the
// same one. Pressing close and releasing on the title leaves Notes in front and "n1 m1" on screen,
// so the gesture neither closes nor activates.
TEST(WorldTitleBarTest, ButtonsActOnAnInactiveWindowWithoutActivatingIt) {
  struct Case {
    const char* name;
    std::function<void(WindowParams&)> style;
    // Parts of m1, the back window; n1 is never pressed.
    WindowArea press, release;
    const char* front;
    const char* order;  // on screen afterwards, front to back
  };
  const auto none = [](WindowParams&) {};
  // Expected order separates the outcomes: "n1" alone means m1 left the screen, "n1 m1" means
  // nothing happened, "m1 n1" means m1 was activated. A disabled button gives "n1 m1", so it still
  // takes the press and does not let it through as an activating one. Zoom is the one button that
  // brings Mail forward, and n1 vanishes because it stays behind on the other Space.
  const std::vector<Case> cases = {
      {"close", none, WindowArea::close, WindowArea::close, "Notes", "n1"},
      {"minimize", none, WindowArea::minimize, WindowArea::minimize, "Notes", "n1"},
      {"zoom: full screen, in front on its own Space", none, WindowArea::zoom, WindowArea::zoom,
       "Mail", "m1"},
      {"pressed on close, released elsewhere", none, WindowArea::close, WindowArea::title, "Notes",
       "n1 m1"},
      {"pressed on minimize, released on zoom", none, WindowArea::minimize, WindowArea::zoom,
       "Notes", "n1 m1"},
      {"a disabled minimize button", [](WindowParams& p) { p.minimizable = false; },
       WindowArea::minimize, WindowArea::minimize, "Notes", "n1 m1"},
      {"a disabled zoom button", [](WindowParams& p) { p.zoomable = false; }, WindowArea::zoom,
       WindowArea::zoom, "Notes", "n1 m1"},
      {"a dialog's minimize button", [](WindowParams& p) { p.kind = WindowKind::dialog; },
       WindowArea::minimize, WindowArea::minimize, "Notes", "n1 m1"},
      {"a dialog's close button", [](WindowParams& p) { p.kind = WindowKind::dialog; },
       WindowArea::close, WindowArea::close, "Notes", "n1"},
      // Near misses: anywhere else on the window, a press activates.
      {"the title bar", none, WindowArea::title, WindowArea::title, "Mail", "m1 n1"},
      {"the content", none, WindowArea::content, WindowArea::content, "Mail", "m1 n1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TwoApps w(c.style);
    w.desktop.press(w.at(w.m1, c.press));
    w.desktop.release(w.at(w.m1, c.release));
    EXPECT_EQ(w.front(), c.front);
    EXPECT_EQ(w.order(), c.order);
    // Where Notes keeps the front, its keyboard focus must also stay on n1; a press that moved
    // focus without changing the order would show up only here.
    if (std::string(c.front) == "Notes") {
      EXPECT_EQ(w.desktop.processes().focusedWindow(w.notes), w.n1);
    }
  }
}

// One style is checked through four routes that have to agree: the Accessibility buttons, the
// flags handed to the painter, the minimize call, and the table. A change to the enabling rule in
// one route alone fails here.
TEST(WorldTitleBarTest, TheStyleEnablesTheButtons) {
  struct Case {
    const char* name;
    std::function<void(WindowParams&)> style;
    bool close, minimize, zoom;
  };
  // Each flag switches off its own button, while the dialog, system dialog and palette kinds lose
  // both minimize and zoom. Full screen loses minimize only: zoom stays enabled because it is the
  // way back. Close is enabled in every row.
  const std::vector<Case> cases = {
      {"standard", [](WindowParams&) {}, true, true, true},
      {"dialog", [](WindowParams& p) { p.kind = WindowKind::dialog; }, true, false, false},
      {"system dialog", [](WindowParams& p) { p.kind = WindowKind::systemDialog; }, true, false,
       false},
      {"palette", [](WindowParams& p) { p.kind = WindowKind::floating; }, true, false, false},
      {"minimize-button=no", [](WindowParams& p) { p.minimizable = false; }, true, false, true},
      {"zoom-button=no", [](WindowParams& p) { p.zoomable = false; }, true, true, false},
      {"full screen", [](WindowParams& p) { p.fullscreen = true; }, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    const AppHandle a = w.app("Notes");
    WindowParams params;
    c.style(params);
    const WindowHandle win = w.window(a, params);
    const AXElement window = w.element(w.appElement(a), "AXFocusedWindow");
    const auto enabled = [&](const char* button) {
      // A failed read or a value that is not a boolean counts as disabled, so a row expecting true
      // also proves that the attribute exists.
      auto r = w.ax().copyAttributeValue(w.element(window, button), "AXEnabled");
      return r.value && r.value->asBool() && *r.value->asBool();
    };
    EXPECT_EQ(enabled("AXCloseButton"), c.close);
    EXPECT_EQ(enabled("AXMinimizeButton"), c.minimize);
    EXPECT_EQ(enabled("AXZoomButton"), c.zoom);
    // The painter draws the same: a disabled button grey.
    const ShownWindow shown = w.desktop.windows().windowsOnScreen().front();
    EXPECT_EQ(shown.minimizeEnabled, c.minimize);
    EXPECT_EQ(shown.zoomEnabled, c.zoom);
    // This has to come last: where the style allows it, the call really minimizes the window, and
    // the checks above need it on screen.
    EXPECT_EQ(w.desktop.windows().setMinimized(win, true).ok(), c.minimize)
        << "minimize W refuses a disabled button";
  }
}

// Here the window is made through the program's own window interface with a style mask, not with
// WindowParams. The minimize button follows the miniaturizable bit and the zoom button follows the
// resizable bit, each independent of the other.
TEST(WorldTitleBarTest, TheProgramsWindowsAllowWhatTheirStyleMasksAllow) {
  struct Case {
    const char* name;
    std::uint64_t style;
    bool minimize, zoom;
  };
  const Case cases[] = {
      {"titled, closable, miniaturizable (the exceptions window)",
       kWindowStyleTitled | kWindowStyleClosable | kWindowStyleMiniaturizable, true, false},
      {"titled, closable (the About window)", kWindowStyleTitled | kWindowStyleClosable, false,
       false},
      {"resizable too", kWindowStyleTitled | kWindowStyleClosable | kWindowStyleResizable, false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    auto window =
        w.sys->windows->makeWindow({{0, 0}, {400, 300}}, c.style, BackingStore::buffered, false);
    // The window has to be ordered in before the list is read, since the next line takes the front
    // entry without checking that there is one.
    window->makeKeyAndOrderFront();
    const ShownWindow shown = w.desktop.windows().windowsOnScreen().front();
    // Every mask in the table includes closable, so this needs no column of its own.
    EXPECT_TRUE(shown.closeEnabled);
    EXPECT_EQ(shown.minimizeEnabled, c.minimize);
    EXPECT_EQ(shown.zoomEnabled, c.zoom);
  }
}

// Zoom is a toggle that has to remember where the window came from. A window that opens full
// screen has no earlier click to learn from, yet the same button must bring it down to a normal
// frame on Space 1.
TEST(WorldTitleBarTest, ZoomGoesFullScreenAndBackToTheFrameAndSpaceItHad) {
  struct Case {
    const char* name;
    std::function<void(WindowParams&)> open;
    Rect back;  // its frame after the second zoom
  };
  // The full-screen rows set no frame, so they expect the one a window gets without being told:
  // 100,100 at 800 by 600. The toolbar row expects the same frame, so the strip's 52 must not be
  // taken off the restored height.
  const std::vector<Case> cases = {
      {"a window of its own frame", [](WindowParams& p) { p.frame = kBack; }, kBack},
      {"a window opened full screen", [](WindowParams& p) { p.fullscreen = true; },
       Rect{{100, 100}, {800, 600}}},
      {"with a toolbar strip",
       [](WindowParams& p) {
         p.fullscreen = true;
         p.toolbar = 52;
       },
       Rect{{100, 100}, {800, 600}}},
  };
  const Rect screen{{0, 0}, {1440, 900}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    const AppHandle a = w.app("Notes");
    const AppHandle other = w.app("Mail");
    w.window(other, titled("m1", WindowParams{.frame = kFront}));
    WindowParams params = titled("n1");
    c.open(params);
    const WindowHandle n1 = w.window(a, params);
    // Only a window that starts in its own frame needs the first click. For one already full
    // screen, that click would be the way back and the one below would send it up again.
    if (!params.fullscreen) {
      w.click(w.at(n1, WindowArea::zoom));
      EXPECT_EQ(w.desktop.windows().windowFrame(n1), screen);
      EXPECT_NE(w.desktop.spaces().current(0), 1) << "on a new Space, made current";
      // Going full screen also keeps the app in front, although its window has moved to a
      // different Space.
      EXPECT_EQ(w.desktop.processes().frontmost(), a);
      EXPECT_EQ(w.desktop.windows().setMinimized(n1, true).ok(), false)
          << "full screen cannot minimize";
    }
    // The zoom point is looked up again because the first click changed the frame, and the button
    // moved with it.
    w.click(w.at(n1, WindowArea::zoom));
    EXPECT_EQ(w.desktop.windows().windowFrame(n1), c.back);
    EXPECT_EQ(w.desktop.spaces().current(0), 1)
        << "back on the desktop, its full-screen Space gone";
    EXPECT_EQ(w.desktop.processes().frontmost(), a);
    EXPECT_EQ(w.desktop.processes().focusedWindow(a), n1);
    auto r =
        w.ax().copyAttributeValue(w.element(w.appElement(a), "AXFocusedWindow"), "AXFullScreen");
    // The frame alone could match by chance of size, so the state is read as well.
    EXPECT_EQ(r.value, Value(false));
    auto list = w.sys->windowServer->copyWindowInfo(kCGWindowListOptionOnScreenOnly, 0);
    EXPECT_EQ(list->asArray()->size(), 2u) << "n1 and m1, no toolbar strip";
    EXPECT_EQ(w.desktop.spaces().show(2).ok(), false) << "the full-screen Space went";
  }
}

// The element press and the pointer click must have the same effect. A press on a disabled button
// still returns success and changes nothing, so callers cannot tell from the status whether it
// acted.
TEST(WorldTitleBarTest, AnAXPressOnAButtonDoesWhatAClickDoes) {
  struct Case {
    const char* name;
    const char* button;
    bool enabled;
    bool minimized, fullScreen;  // afterwards
  };
  const Case cases[] = {
      {"minimize", "AXMinimizeButton", true, true, false},
      {"a disabled minimize button", "AXMinimizeButton", false, false, false},
      {"zoom", "AXZoomButton", true, false, true},
      {"a disabled zoom button", "AXZoomButton", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    const AppHandle a = w.app("Notes");
    WindowParams params;
    // Both flags are set together; each row looks only at the button it presses.
    params.minimizable = params.zoomable = c.enabled;
    const WindowHandle win = w.window(a, params);
    // Fetched before the press and used again after it, so the later reads concern this window
    // whatever the press did to focus.
    const AXElement window = w.element(w.appElement(a), "AXFocusedWindow");
    EXPECT_EQ(w.ax().performAction(w.element(window, c.button), "AXPress"), AXError::success);
    EXPECT_EQ(w.ax().copyAttributeValue(window, "AXMinimized").value, Value(c.minimized));
    EXPECT_EQ(w.ax().copyAttributeValue(window, "AXFullScreen").value, Value(c.fullScreen));
    // The size is the whole 1440 by 900 screen exactly when the window is full screen, so the
    // attribute and the real frame cannot drift apart.
    EXPECT_EQ(w.desktop.windows().windowFrame(win)->size == (Size{1440, 900}), c.fullScreen);
  }
}

// The frame moves by the pointer's distance from the press, not from the previous drag. Pressed at
// 400,114 and dragged to 420,200 and then 450,260, the pointer has gone 50,146, so the origin goes
// from 100,100 to 150,246.
TEST(WorldTitleBarTest, ADragByTheTitleBarMovesTheWindowWithThePointer) {
  struct Case {
    const char* name;
    std::optional<WindowArea> part;  // where the press is; none: at `point`
    std::vector<Point> drags;
    Point origin;  // the frame's afterwards
    bool fullscreen = false;
    Point point = {};
  };
  const auto title = WindowArea::title;  // m1's is at 400,114
  // Two rows clamp. Dragging to 400,20 would give y 6, but the top stops at 24, under the menu
  // bar. The point -300,1200 counts as 0,899 on the 1440 by 900 screen, a move of -400,785, which
  // gives -300,885; the window itself may hang off the left edge, as only the pointer is clamped
  // there.
  const std::vector<Case> cases = {
      {"by the title text", title, {{420, 200}, {450, 260}}, {150, 246}},
      {"by an empty end of the title bar", {}, {{700, 130}}, {110, 120}, false, {690, 110}},
      {"kept below the menu bar", title, {{400, 20}}, {100, 24}},
      {"a point off every screen counts as the nearest one", title, {{-300, 1200}}, {-300, 885}},
      // Near misses.
      {"a press that never drags", title, {}, {100, 100}},
      {"from a button", WindowArea::minimize, {{300, 300}}, {100, 100}},
      {"from the close button", WindowArea::close, {{300, 300}}, {100, 100}},
      {"from the toolbar", WindowArea::toolbar, {{300, 300}}, {100, 100}},
      {"from the content", WindowArea::content, {{300, 300}}, {100, 100}},
      {"a full-screen window", title, {{300, 300}}, {0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TwoApps w([&](WindowParams& p) { p.fullscreen = c.fullscreen; });
    const Point from = c.part ? w.at(w.m1, *c.part) : c.point;
    w.desktop.press(from);
    for (const Point& p : c.drags) w.desktop.drag(p);
    // A case without drags is released where it was pressed, which makes it a plain click.
    w.desktop.release(c.drags.empty() ? from : c.drags.back());
    w.desktop.drag({1000, 800});  // after the release nothing follows the pointer
    EXPECT_EQ(w.desktop.windows().windowFrame(w.m1)->origin, c.origin);
    // The window server, Accessibility and hit tests follow.
    const Point at = w.desktop.windows().windowFrame(w.m1)->origin;
    auto list = w.sys->windowServer->copyWindowInfo(0, 0);
    for (const Value& entry : *list->asArray()) {
      // The list also holds n1, whose bounds say nothing about this drag.
      if (*entry.find("kCGWindowNumber")->asInteger() != std::int64_t{w.number(w.m1)}) continue;
      EXPECT_EQ(entry.find("kCGWindowBounds")->find("X")->asNumber(), at.x);
      EXPECT_EQ(entry.find("kCGWindowBounds")->find("Y")->asNumber(), at.y);
    }
    // The full-screen row ends here; the checks below are for a window in its own frame.
    if (c.fullscreen) continue;
    const AXElement window = w.element(w.appElement(w.mail), "AXFocusedWindow");
    auto position = w.ax().copyAttributeValue(window, "AXPosition");
    ASSERT_TRUE(position.value && position.value->asDictionary());
    EXPECT_EQ(position.value->find("X")->asNumber(), at.x);
    EXPECT_EQ(position.value->find("Y")->asNumber(), at.y);
    // With x at -300 the window's corner is off the screen, so the probe is held at x 2 or more,
    // where the window is still visible. The offset of 2 keeps it just inside the edge.
    EXPECT_EQ(w.text(w.elementAt({std::max(at.x, 0.0) + 2, at.y + 2}), "AXRole"), "AXWindow");
  }
}

// This app answers the close button with a sheet, so the click leaves the window open with the
// sheet attached. Moving the window must carry the sheet along in hit tests and in the window
// server's list.
TEST(WorldTitleBarTest, ASheetMovesWithItsWindow) {
  AxWorld w;
  AppParams params;
  params.onClose = OnClose::sheet;
  const AppHandle a = w.app("Pages", params);
  const WindowHandle doc = w.window(a, kBack);
  w.click(w.at(doc, WindowArea::close));
  ASSERT_EQ(w.count(Happening::Kind::sheetShown), 1u);
  const Point onSheet{400, 200};
  ASSERT_EQ(w.text(w.elementAt(onSheet), "AXRole"), "AXSheet");
  w.desktop.press(w.at(doc, WindowArea::title));
  w.desktop.drag({w.at(doc, WindowArea::title).x + 200, w.at(doc, WindowArea::title).y + 100});
  // The release point differs from the last drag on purpose of the check below: the origin stays
  // at 300,200, so drags move the window and a release does not.
  w.desktop.release({0, 0});
  EXPECT_EQ(w.desktop.windows().windowFrame(doc)->origin, (Point{300, 200}));
  // The sheet hangs where it did on its window: what lies under the window's middle is the sheet.
  EXPECT_EQ(w.text(w.elementAt({onSheet.x + 200, onSheet.y + 100}), "AXRole"), "AXSheet");
  auto list = w.sys->windowServer->copyWindowInfo(0, 0);
  for (const Value& entry : *list->asArray()) {
    // Options of 0 list every window, the sheet's own entry included. With the window's top now at
    // 200, an entry left at its old place would have a smaller y.
    const double y = *entry.find("kCGWindowBounds")->find("Y")->asNumber();
    EXPECT_GE(y, 200) << "the sheet's entry lies within its window's frame";
  }
}

// During a drag the window keeps its Space; letting go decides which one it joins. It goes to the
// desktop Space of the screen it is dropped on, even when that screen currently shows something
// else, and then it disappears from view.
TEST(WorldTitleBarTest, LetGoOnAnotherScreenTheWindowJoinsItsSpace) {
  struct Case {
    const char* name;
    bool fullScreenThere;  // the second screen shows a full-screen Space
    Point release;
    bool joins;     // the second screen's desktop Space (Space 2)
    bool onScreen;  // at once
  };
  // The second screen spans x 1440 to 2720, so 3000 lies past its edge and counts as the nearest
  // point on it. Dropped at 1600,300, the frame starts at 1300,286, still on the first screen, yet
  // the window joins the second screen's Space.
  const Case cases[] = {
      {"onto the second screen", false, {1600, 300}, true, true},
      {"where a full-screen Space is shown: its desktop Space", true, {1600, 300}, true, false},
      {"past the second screen's far edge", false, {3000, 300}, true, true},
      {"back on its own screen", false, {700, 300}, false, true},
  };
  const auto shown = [](AxWorld& w, WindowHandle win) {
    const auto all = w.desktop.windows().windowsOnScreen();
    return std::any_of(all.begin(), all.end(),
                       [&](const ShownWindow& s) { return s.handle == win; });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    w.desktop.spaces().attachScreen({1280, 800});  // at 1440,0, showing Space 2
    const AppHandle a = w.app("Notes");
    // Opening this window makes the second screen show its full-screen Space, so Space 2 is no
    // longer visible there.
    if (c.fullScreenThere) w.window(w.app("Movie"), WindowParams{.screen = 1, .fullscreen = true});
    const WindowHandle n1 = w.window(a, titled("n1", WindowParams{.frame = kBack}));
    const WindowHandle n2 = w.window(a, titled("n2", WindowParams{.frame = kFront}));
    w.desktop.press(w.at(n1, WindowArea::title));
    w.desktop.drag(c.release);
    w.desktop.release(c.release);
    EXPECT_EQ(shown(w, n1), c.onScreen);
    const auto titles = w.windowTitles(a);
    ASSERT_TRUE(titles);
    EXPECT_EQ(std::count(titles->begin(), titles->end(), "n1"), c.onScreen ? 1 : 0)
        << "AXWindows lists the shown Spaces only";
    // The press made n1 the focused window. When the drop puts it out of sight, focus has to fall
    // back to n2, which is still shown.
    EXPECT_EQ(w.desktop.processes().focusedWindow(a), c.onScreen ? n1 : n2)
        << "the focused window does not stay off screen";
    // Which Space it is on: with Space 1 put away and Space 2 shown, only Space 2's windows show.
    w.window(w.app("Other"), WindowParams{.space = 9});
    ASSERT_TRUE(w.desktop.spaces().show(9));
    // In the full-screen row this brings the desktop Space back in place of the movie's, and n1
    // must appear now although it was hidden a moment ago.
    ASSERT_TRUE(w.desktop.spaces().show(2));
    EXPECT_EQ(shown(w, n1), c.joins);
  }
}

}  // namespace
}  // namespace vespane::desktop
