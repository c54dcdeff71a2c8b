/*
 * Checks what the close monitor finds for a point on the screen: whether a close button is there
 * and, if so, the facts about its window that decide what a click does. The main test is a table
 * whose rows shape one window, optionally disturb the world afterwards and name the expected
 * target, each in a new MonitorWorld. The monitor is never started here; the tests call the hit
 * test directly, so Accessibility trust is the one grant they need. The other tests cover points
 * that give nothing, the identity of close buttons and the virtual time that a slow application
 * costs.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/monitor/MonitorWorld.hpp"

namespace vespane {
namespace {

using desktop::AppHandle;
using desktop::WindowArea;
using desktop::WindowHandle;
using desktop::WindowParams;
using test::MonitorWorld;

// What a hit test should find; `hit` false means no target at all.
struct Expect {
  // The defaults describe the only standard window of an application, not full screen, so a row
  // that expects just that writes {}.
  bool hit = true;
  bool standard = true;
  bool fullScreen = false;
  bool windowID = false;  // present, and then the clicked window's number
  // An empty count means that the window list could not be read. That differs from 0, a readable
  // list without a standard window, as in the dialog row.
  std::optional<std::int64_t> count = 1;
};

// One row: params changes the window before it opens, then acts on the world after that, and the
// hit test is made on part. Both functions are called unconditionally, so a row with nothing to do
// passes none or nothing; an empty std::function would throw.
struct Case {
  const char* name;
  WindowArea part;
  std::function<void(WindowParams&)> params;
  // Anything else the world needs after the window is open.
  std::function<void(MonitorWorld&, AppHandle, WindowHandle)> then;
  Expect expect;
};

void none(WindowParams&) {}
void nothing(MonitorWorld&, AppHandle, WindowHandle) {}
// For a row without a target the loop compares hit and moves on, so the other members here are
// never looked at.
constexpr Expect kNoTarget{false, false, false, false, std::nullopt};

TEST(HitTestTest, FindsTheCloseButtonOfAnotherApplicationsWindow) {
  const Case cases[] = {
      {"close button", WindowArea::close, none, nothing, {}},
      {"title", WindowArea::title, none, nothing, kNoTarget},
      {"toolbar", WindowArea::toolbar, none, nothing, kNoTarget},
      {"content", WindowArea::content, none, nothing, kNoTarget},
      {"deep content", WindowArea::content, [](WindowParams& s) { s.contentDepth = 6; }, nothing,
       kNoTarget},
      {"minimize button", WindowArea::minimize, none, nothing, kNoTarget},
      {"zoom button", WindowArea::zoom, none, nothing, kNoTarget},
      {"element inside the close button",
       WindowArea::close,
       [](WindowParams& s) { s.closeInner = true; },
       nothing,
       {}},
      {"close button nine levels down",
       WindowArea::close,
       [](WindowParams& s) { s.closeDepth = 9; },
       nothing,
       {}},
      {"close button ten levels down", WindowArea::close,
       [](WindowParams& s) { s.closeDepth = 10; }, nothing, kNoTarget},
      {"inner element nine levels down",
       WindowArea::close,
       [](WindowParams& s) {
         // The inner element lies one level below the button: 8 + 1 puts the clicked element nine
         // levels down, the deepest that is still found.
         s.closeDepth = 8;
         s.closeInner = true;
       },
       nothing,
       {}},
      {"inner element ten levels down", WindowArea::close,
       [](WindowParams& s) {
         // 9 + 1 = 10 is one level too deep, although a button at depth 9 is found when it is
         // clicked itself.
         s.closeDepth = 9;
         s.closeInner = true;
       },
       nothing, kNoTarget},
      {"dialog",
       WindowArea::close,
       [](WindowParams& s) { s.kind = desktop::WindowKind::dialog; },
       nothing,
       {true, false, false, false, 0}},
      {"no subrole",
       WindowArea::close,
       [](WindowParams& s) { s.subroleMode = WindowParams::Subrole::none; },
       nothing,
       {true, false, false, false, 0}},
      {"subrole of another type",
       WindowArea::close,
       [](WindowParams& s) { s.subroleMode = WindowParams::Subrole::bad; },
       nothing,
       {true, false, false, false, 0}},
      {"subrole in another letter case",
       WindowArea::close,
       [](WindowParams& s) {
         // The subrole must match exactly. This one differs from AXStandardWindow by a single
         // letter's case, so the window is neither standard nor counted.
         s.subroleMode = WindowParams::Subrole::text;
         s.subrole = "AXstandardWindow";
       },
       nothing,
       {true, false, false, false, 0}},
      {"full screen",
       WindowArea::close,
       [](WindowParams& s) { s.fullscreen = true; },
       nothing,
       {true, true, true, true, 1}},
      {"full screen but transparent",
       WindowArea::close,
       [](WindowParams& s) {
         s.fullscreen = true;
         // Transparency does not change the full-screen flag or the count, but the window's number
         // is no longer accepted.
         s.alpha = 0;
       },
       nothing,
       {true, true, true, false, 1}},
      {"full screen without a window number",
       WindowArea::close,
       [](WindowParams& s) { s.fullscreen = true; },
       [](MonitorWorld& w, AppHandle, WindowHandle win) {
         w.desktop.windows().setFieldFault(win, "kCGWindowNumber", desktop::FieldFault::missing);
       },
       {true, true, true, false, 1}},
      {"full screen without the full-screen attribute",
       WindowArea::close,
       [](WindowParams& s) {
         s.fullscreen = true;
         // Without the attribute, a window that does fill the screen is reported as an ordinary
         // one, with no number.
         s.fullScreenAttr = WindowParams::FullScreenAttr::none;
       },
       nothing,
       {}},
      {"full-screen attribute of another type",
       WindowArea::close,
       [](WindowParams& s) {
         s.fullscreen = true;
         s.fullScreenAttr = WindowParams::FullScreenAttr::bad;
       },
       nothing,
       {}},
      {"window list unreadable",
       WindowArea::close,
       none,
       [](MonitorWorld& w, AppHandle a, WindowHandle) {
         // A failed list costs the count and nothing else. The count must stay empty, since a 1
         // would make this window look like the last one.
         w.desktop.setAXFault(a, "AXWindows", AXError::cannotComplete, std::nullopt);
       },
       {true, true, false, false, std::nullopt}},
      {"window list of another type",
       WindowArea::close,
       none,
       [](MonitorWorld& w, AppHandle a, WindowHandle) {
         w.desktop.setAXFault(a, "AXWindows", std::nullopt, std::nullopt);
       },
       {true, true, false, false, std::nullopt}},
      {"two more standard windows, a dialog and a minimized one",
       WindowArea::close,
       none,
       [](MonitorWorld& w, AppHandle a, WindowHandle win) {
         // The expected 4 are the clicked window, these two and the minimized one; the dialog is
         // left out.
         w.window(a, Rect{{600, 400}, {300, 200}});
         w.window(a, Rect{{600, 400}, {300, 200}});
         WindowParams dialog;
         dialog.kind = desktop::WindowKind::dialog;
         dialog.frame = Rect{{600, 400}, {300, 200}};
         w.window(a, dialog);
         WindowParams minimized;
         minimized.minimized = true;
         w.window(a, minimized);
         w.desktop.windows().focus(win);
       },
       {true, true, false, false, 4}},
      {"another standard window on another Space",
       WindowArea::close,
       none,
       [](MonitorWorld& w, AppHandle a, WindowHandle) {
         WindowParams elsewhere;
         // The window on the other Space is not counted, so a count of 1 does not prove that the
         // application has no other standard window.
         elsewhere.space = 2;
         w.window(a, elsewhere);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorWorld w;
    w.desktop.setAccessibilityTrusted(true);
    AppHandle app = w.app("Notes", "com.example.Notes");
    WindowParams params;
    // The order is fixed: the parameters must be complete before the window opens, and the faults
    // set by then need handles that exist only afterwards.
    c.params(params);
    WindowHandle win = w.window(app, params);
    c.then(w, app, win);

    std::optional<CloseMonitor::Target> target = w.hitTest(win, c.part);
    ASSERT_EQ(target.has_value(), c.expect.hit);
    if (!target) continue;
    EXPECT_TRUE(target->application->isEqual(*w.running(app)));
    EXPECT_FALSE(target->closeButton.isNull());
    EXPECT_EQ(target->isStandardWindow, c.expect.standard);
    EXPECT_EQ(target->isFullScreen, c.expect.fullScreen);
    EXPECT_EQ(target->windowID, c.expect.windowID ? std::optional(w.number(win)) : std::nullopt);
    EXPECT_EQ(target->standardWindowCount, c.expect.count);
  }
}

TEST(HitTestTest, NothingToFindOutsideOtherApplicationsWindows) {
  MonitorWorld w;
  w.desktop.setAccessibilityTrusted(true);
  AppHandle notes = w.app("Notes");
  // Covers x from 100 to 500 and y from 100 to 400, so the point (1200, 800) lies outside it.
  w.window(notes, Rect{{100, 100}, {400, 300}});
  EXPECT_FALSE(w.monitor->targetForCloseButton({1200, 800}));  // the desktop

  // The program's own windows close as usual, whatever the rules say.
  WindowHandle own = w.window(*w.desktop.programApp());
  EXPECT_FALSE(w.hitTest(own));

  // Without trust no query can succeed.
  WindowHandle note = w.window(notes);
  // The window has to be found while trust lasts, or the failure after its withdrawal would prove
  // nothing.
  ASSERT_TRUE(w.hitTest(note));
  w.desktop.setAccessibilityTrusted(false);
  EXPECT_FALSE(w.hitTest(note));
}

// The release is matched against the press by the close button's identity.
TEST(HitTestTest, CloseButtonsCompareByTheElementTheyDenote) {
  MonitorWorld w;
  w.desktop.setAccessibilityTrusted(true);
  AppHandle notes = w.app("Notes");
  // The two windows span x from 0 to 400 and from 500 to 900, so neither hides the other's button.
  WindowHandle left = w.window(notes, Rect{{0, 100}, {400, 300}});
  WindowHandle right = w.window(notes, Rect{{500, 100}, {400, 300}});
  auto first = w.hitTest(left);
  // A second, separate query for the same button, as a release makes after a press; the two
  // results must still compare equal.
  auto again = w.hitTest(left);
  auto other = w.hitTest(right);
  ASSERT_TRUE(first && again && other);
  EXPECT_EQ(first->closeButton, again->closeButton);
  EXPECT_FALSE(first->closeButton == other->closeButton);
  EXPECT_EQ(first->standardWindowCount, 2);
}

// The hit test gives up at the first query that times out, so the cost is the same whether the
// answer would take 0.4 s, 30 s or forever.
TEST(HitTestTest, ASlowApplicationCostsOneTimeoutPerQuery) {
  struct Case {
    const char* name;
    double latency;
    bool dead;
  };
  const Case cases[] = {
      {"slower than the timeout", 0.4, false},
      {"far slower", 30, false},
      {"never answers", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorWorld w;
    w.desktop.setAccessibilityTrusted(true);
    desktop::AppParams params;
    params.axLatency = fromSeconds(c.latency);
    params.axDead = c.dead;
    AppHandle slow = w.app("Slow", std::nullopt, params);
    WindowHandle win = w.window(slow);
    const Micros before = w.desktop.now();
    EXPECT_FALSE(w.hitTest(win));  // the element under the pointer never comes
    // Exactly one timeout: going on to a second query would make it 0.3 s.
    EXPECT_EQ(w.desktop.now() - before, fromSeconds(0.15));
  }
}

TEST(HitTestTest, AnApplicationWithinTheTimeoutIsWaitedFor) {
  MonitorWorld w;
  w.desktop.setAccessibilityTrusted(true);
  desktop::AppParams params;
  params.axLatency = fromSeconds(0.1);
  AppHandle app = w.app("Steady", std::nullopt, params);
  WindowHandle win = w.window(app);
  const Micros before = w.desktop.now();
  auto target = w.hitTest(win);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->standardWindowCount, 1);
  // Each answer costs the latency; none is cut short.
  const Micros spent = w.desktop.now() - before;
  // More than one answer was needed, so the latency was paid repeatedly.
  EXPECT_GT(spent, fromSeconds(0.1));
  // One query cut off at the 0.15 s timeout would leave a remainder of 0.05 s.
  EXPECT_EQ(spent % fromSeconds(0.1), 0);
}

}  // namespace
}  // namespace vespane
