/*
 * Drives the monitor's mouse path with clicks on the red close button. For the last standard
 * window the press is swallowed and held; a release on the same button, if the window still
 * qualifies, is swallowed too and queues a quit request, and a refusal makes the monitor press the
 * button through Accessibility. For a full-screen window both halves go through, and the release
 * starts a chain of timed checks that asks for the quit once the window is gone. Other clicks pass
 * untouched. Tests use press and release where something must happen between the halves or before
 * the queued work, and clickClose otherwise.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/monitor/ClosingWorld.hpp"

namespace vespane {
namespace {

using desktop::AppHandle;
using desktop::AppParams;
using desktop::Happening;
using desktop::InputVerdict;
using desktop::QuitAnswer;
using desktop::WindowArea;
using desktop::WindowHandle;
using desktop::WindowKind;
using desktop::WindowParams;
using test::ClosingWorld;
using test::Line;
using test::ms;

// These tell who closed the window: a click that reached the application, or the monitor's own
// press of the button after a refused quit.
constexpr auto kClick = Happening::CloseSource::click;
constexpr auto kAXPress = Happening::CloseSource::axPress;

// The quit request takes the place of the click, so the application must not get a close request
// as well.
TEST(RedButtonTest, ClickOnTheLastStandardWindowQuitsWithoutTheApplicationSeeingIt) {
  ClosingWorld w;
  auto [notes, n1] = w.lastWindowApp();
  auto [pressed, released] = w.clickClose(n1);
  EXPECT_EQ(pressed, InputVerdict::swallowed);
  EXPECT_EQ(released, InputVerdict::swallowed);
  EXPECT_EQ(w.logs(), (std::vector<std::string>{
                          "quit requested: source=redButton kind=standard pid=501 accepted=true"}));
  EXPECT_FALSE(w.desktop.processes().isRunning(notes));
  EXPECT_EQ(w.closeRequests(n1, kClick), 0) << "the swallowed click reached the application";
  EXPECT_FALSE(w.monitor->pendingClose());
}

TEST(RedButtonTest, RefusedQuitPressesTheCloseButtonSoTheClickStillCloses) {
  ClosingWorld w;
  // By the time the application refuses, its click has already been swallowed. Without the press
  // of the button the user's click would have had no effect at all.
  auto [notes, n1] = w.lastWindowApp(AppParams{.quit = QuitAnswer::refuse});
  w.clickClose(n1);
  EXPECT_EQ(w.logs(),
            (std::vector<std::string>{
                "quit requested: source=redButton kind=standard pid=501 accepted=false"}));
  EXPECT_TRUE(w.desktop.processes().isRunning(notes));
  EXPECT_EQ(w.closeRequests(n1, kAXPress), 1);
  EXPECT_FALSE(w.desktop.windows().isOpen(n1));
}

TEST(RedButtonTest, ApplicationEndingBeforeTheQuitBlockRunsIsLeftAlone) {
  ClosingWorld w;
  // This application would refuse to quit, so a block that ran regardless would show up twice, as
  // a quit request and as a press of the close button.
  auto [notes, n1] = w.lastWindowApp(AppParams{.quit = QuitAnswer::refuse});
  const Point p = w.at(n1);
  w.desktop.press(p);
  w.desktop.release(p);  // the quit block is queued, not run
  w.desktop.processes().endProcess(notes);
  w.desktop.runDue();
  EXPECT_TRUE(w.logs().empty());
  EXPECT_EQ(w.quitRequests(notes), 0);
  EXPECT_EQ(w.closeRequests(n1, kAXPress), 0);
}

// Clicks that are none of the monitor's business: both halves reach the application, which
// closes the window as usual, and nothing is logged or held.
TEST(RedButtonTest, ClicksThatAreNoCandidateGoThrough) {
  struct Row {
    const char* name;
    std::function<WindowHandle(ClosingWorld&)> setup;  // the window to click
  };
  const std::vector<Row> rows = {
      {"two standard windows",
       [](ClosingWorld& w) {
         AppHandle a = w.app("Notes", "com.example.Notes");
         w.window(a, Rect{{700, 300}, {500, 400}});
         return w.window(a);
       }},
      {"dialog",
       [](ClosingWorld& w) {
         return w.window(w.app("Notes", "com.example.Notes"),
                         WindowParams{.kind = WindowKind::dialog});
       }},
      {"floating panel",
       [](ClosingWorld& w) {
         return w.window(w.app("Notes", "com.example.Notes"),
                         WindowParams{.kind = WindowKind::floating});
       }},
      {"exempt by bundle identifier",
       [](ClosingWorld& w) {
         w.monitor->setRules({AppRule(AppRule::Match::bundleID, "com.example.Notes")});
         return w.window(w.app("Notes", "com.example.Notes"));
       }},
      {"exempt by name",
       [](ClosingWorld& w) {
         w.monitor->setRules({AppRule(AppRule::Match::applicationName, "Notes")});
         return w.window(w.app("Notes", "com.example.Notes"));
       }},
      {"neither bundle identifier nor name",
       [](ClosingWorld& w) { return w.window(*w.desktop.launchApp(AppParams{})); }},
      {"window list unreadable",
       [](ClosingWorld& w) {
         AppHandle a = w.app("Notes", "com.example.Notes");
         // The count stays unknown, and a click is not held on an unknown count.
         w.desktop.setAXFault(a, "AXWindows", AXError::cannotComplete, std::nullopt);
         return w.window(a);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClosingWorld w;
    const WindowHandle target = row.setup(w);
    // A setup returns just the window to click, so its application is looked up here.
    const AppHandle owner = *w.desktop.windows().ownerOf(target);
    w.desktop.windows().focus(target);
    auto [pressed, released] = w.clickClose(target);
    // Both verdicts must agree: with one half swallowed, the application would be left with half a
    // click.
    EXPECT_EQ(pressed, InputVerdict::delivered);
    EXPECT_FALSE(w.monitor->pendingClose()) << "a press that is no candidate was held";
    EXPECT_EQ(released, InputVerdict::delivered);
    EXPECT_EQ(w.closeRequests(target, kClick), 1);
    // A full-screen chain logs its second check at 1050 ms, so 3 s is enough for one started by
    // mistake to show.
    w.wait(ms(3000));
    EXPECT_TRUE(w.logs().empty());
    EXPECT_TRUE(w.desktop.processes().isRunning(owner));
  }
}

// A held press whose release does not complete the click: the release is swallowed (the
// application never saw the press), nothing quits and the window stays.
TEST(RedButtonTest, HeldClickNotCompletedOnTheSameButtonQuitsNothing) {
  struct Row {
    const char* name;
    // Runs between press and release; returns where the button goes up.
    std::function<Point(ClosingWorld&, WindowHandle)> between;
    // Swallowed while the press is still held; delivered in the row where the monitor has already
    // dropped it.
    InputVerdict release;
  };
  const std::vector<Row> rows = {
      {"drag away, release on the content",
       [](ClosingWorld& w, WindowHandle n1) {
         // Movement during a held press is swallowed as well, since the application knows of no
         // press that it could belong to. The press stays held, as the swallowed release shows.
         EXPECT_EQ(w.desktop.drag({300, 300}), InputVerdict::swallowed);
         EXPECT_EQ(w.desktop.drag({400, 400}), InputVerdict::swallowed);
         return w.at(n1, WindowArea::content);
       },
       InputVerdict::swallowed},
      {"release on another application's last close button",
       [](ClosingWorld& w, WindowHandle) {
         // This is Mail's last standard window, so a release judged by itself would qualify. It
         // fails because the button is not the one that was pressed.
         return w.at(w.window(w.app("Mail", "com.example.Mail"), Rect{{1000, 500}, {300, 300}}));
       },
       InputVerdict::swallowed},
      {"release on the close button of the same application's dialog",
       [](ClosingWorld& w, WindowHandle n1) {
         // The application is the same, but the button is another one, so matching by application
         // would not be enough.
         return w.at(w.window(
             *w.desktop.windows().ownerOf(n1),
             WindowParams{.kind = WindowKind::dialog, .frame = Rect{{1000, 500}, {300, 300}}}));
       },
       InputVerdict::swallowed},
      {"a second standard window opened meanwhile",
       [](ClosingWorld& w, WindowHandle n1) {
         // The button is the right one, but the count is now 2: the release examines the window
         // again instead of relying on what the press found.
         w.window(*w.desktop.windows().ownerOf(n1), Rect{{1000, 500}, {300, 300}});
         return w.at(n1);
       },
       InputVerdict::swallowed},
      {"made exempt meanwhile",
       [](ClosingWorld& w, WindowHandle n1) {
         // The rules are also consulted again at the release, so a change made while the button is
         // down takes effect.
         w.monitor->setRules({AppRule(AppRule::Match::applicationName, "Notes")});
         return w.at(n1);
       },
       InputVerdict::swallowed},
      {"tap disabled between press and release",
       [](ClosingWorld& w, WindowHandle n1) {
         // The notice makes the monitor drop the held press, so the release means nothing to it
         // and goes through.
         w.desktop.disableTap(desktop::TapKind::mouse, kCGEventTapDisabledByTimeout);
         return w.at(n1);
       },
       InputVerdict::delivered},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClosingWorld w;
    auto [notes, n1] = w.lastWindowApp();
    // Each row needs a held press to start from; without one the checks below would pass for the
    // wrong reason.
    ASSERT_EQ(w.desktop.press(w.at(n1)), InputVerdict::swallowed);
    const Point up = row.between(w, n1);
    EXPECT_EQ(w.desktop.release(up), row.release);
    w.wait(ms(3000));
    EXPECT_TRUE(w.logs().empty());
    EXPECT_EQ(w.quitRequests(notes), 0);
    EXPECT_TRUE(w.desktop.windows().isOpen(n1));
    EXPECT_FALSE(w.monitor->pendingClose());
  }
}

TEST(RedButtonTest, TapDisabledNoticeDropsBothCandidatesAndReenablesTheTap) {
  ClosingWorld w;
  auto [notes, n1] = w.lastWindowApp();
  w.desktop.press(w.at(n1));
  ASSERT_TRUE(w.monitor->pendingClose());
  w.desktop.disableTap(desktop::TapKind::mouse, kCGEventTapDisabledByUserInput);
  // The press is dropped at the notice itself, before any further event. A release can go unseen
  // while the tap is off, and a press kept across that gap could be paired with the release of a
  // later click.
  EXPECT_FALSE(w.monitor->pendingClose());
  // Watched again: the next click on the button quits.
  w.clickClose(n1);
  EXPECT_FALSE(w.desktop.processes().isRunning(notes));
}

// A running monitor and one application whose only window is full screen and focused. Members are
// initialised in order of declaration, so movie has to stay above f1, which opens its window.
struct FullScreenWorld : ClosingWorld {
  AppHandle movie = app("Movie", "com.example.Movie");
  WindowHandle f1 = window(movie, WindowParams{.fullscreen = true});
  FullScreenWorld() { desktop.windows().focus(f1); }
};

TEST(RedButtonTest, FullScreenClickGoesThroughAndQuitsAfterTwoEmptyChecks) {
  FullScreenWorld w;
  auto [pressed, released] = w.clickClose(w.f1);
  // Nothing is swallowed, so the application closes the window itself and the monitor watches the
  // result.
  EXPECT_EQ(pressed, InputVerdict::delivered);
  EXPECT_EQ(released, InputVerdict::delivered);
  EXPECT_EQ(w.monitor->fullScreenRequestID(), 1);
  w.wait(ms(3000));
  // The click is at time 0. The first check comes 800 ms later and the second 250 ms after that,
  // at 1050 ms, where the quit follows at once. Each check counts the windows known to
  // Accessibility, on screen and on other Spaces, and all three must be 0 here.
  const std::vector<Line> expected = {
      {0, "close candidate: source=redButton kind=fullScreen pid=501 windowID=1001"},
      {ms(800),
       "close check: source=fullScreen pid=501 windowID=1001 attempt=0 ax=0 onscreen=0 "
       "otherSpaces=0 empty=true"},
      {ms(1050),
       "close check: source=fullScreen pid=501 windowID=1001 attempt=1 ax=0 onscreen=0 "
       "otherSpaces=0 empty=true"},
      {ms(1050), "quit requested: source=fullScreen pid=501 accepted=true"},
  };
  EXPECT_EQ(w.timedLogs(), expected);
  EXPECT_FALSE(w.desktop.processes().isRunning(w.movie));
}

TEST(RedButtonTest, FullScreenClickWithMovementStartsNoChain) {
  FullScreenWorld w;
  const Point p = w.at(w.f1);
  w.desktop.press(p);
  EXPECT_TRUE(w.monitor->pendingFullScreenClose());
  // A drag to the very point of the press is enough to drop the candidate. It is delivered,
  // because the application has seen the press.
  EXPECT_EQ(w.desktop.drag(p), InputVerdict::delivered);
  EXPECT_FALSE(w.monitor->pendingFullScreenClose());
  EXPECT_EQ(w.desktop.release(p), InputVerdict::delivered);
  w.wait(ms(3000));
  EXPECT_TRUE(w.logs().empty());
  EXPECT_EQ(w.monitor->fullScreenRequestID(), 0);
  EXPECT_TRUE(w.desktop.processes().isRunning(w.movie));
}

TEST(RedButtonTest, FullScreenWindowWithoutANumberIsDroppedAtRelease) {
  FullScreenWorld w;
  // The window still counts as full screen but has no number to put in a request. It is not
  // treated as an ordinary last window either, as the empty log shows.
  w.desktop.windows().setFieldFault(w.f1, "kCGWindowNumber", desktop::FieldFault::missing);
  w.clickClose(w.f1);
  w.wait(ms(3000));
  EXPECT_TRUE(w.logs().empty());
  EXPECT_FALSE(w.monitor->pendingFullScreenClose());
  EXPECT_EQ(w.monitor->fullScreenRequestID(), 0);
}

TEST(RedButtonTest, SecondFullScreenClickEndsTheFirstChain) {
  FullScreenWorld w;
  // The window has to survive the first click, or there would be nothing to click a second time.
  w.desktop.processes().setCloseHandler(w.movie, [](WindowHandle) {});  // keeps the window
  w.clickClose(w.f1);
  w.wait(ms(500));
  w.clickClose(w.f1);
  EXPECT_EQ(w.monitor->fullScreenRequestID(), 2);
  // Ends at 1500 ms, after the second chain's first check at 500 + 800 = 1300 and before another
  // could follow 250 ms later.
  w.wait(ms(1000));
  const auto lines = w.timedLogs();
  // Two candidates and one check. The indexing below needs all three lines, so a wrong size ends
  // the test here.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].time, ms(500));
  // The first chain would have checked at 0.8 s; only the second one's check at 1.3 s runs.
  EXPECT_EQ(lines[2].time, ms(1300)) << lines[2];
  // The second chain counts its attempts from 0 and does not continue those of the first.
  EXPECT_NE(lines[2].text.find("attempt=0 "), std::string::npos);
}

}  // namespace
}  // namespace vespane
