/*
 * Follows the chains of delayed checks that start when a window seems about to close and that end
 * in a quit request, a cancellation or silence. Each check logs what it found and hands its
 * successor a flag saying whether it saw no windows, so that two empty looks in a row lead to a
 * quit. Keyboard checks come every 150 ms as attempts 0 to 7; full-screen checks start at 800 ms
 * and repeat every 250 ms as attempts 0 to 8. The tests step the simulated desktop's time and
 * compare whole logs, often with exact times, and many also require that no scheduled work
 * remains.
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
using desktop::OnClose;
using desktop::QuitAnswer;
using desktop::WindowHandle;
using desktop::WindowParams;
using test::ClosingWorld;
using test::Line;
using test::ms;

// The pid is fixed at 501, which the first application created in a world gets, so tests using
// this text have to create the application under test first.
std::string keyboardCheck(int attempt, int ax, int onscreen, bool empty) {
  return "close check: source=keyboard pid=501 attempt=" + std::to_string(attempt) +
         " ax=" + std::to_string(ax) + " onscreen=" + std::to_string(onscreen) +
         " empty=" + (empty ? "true" : "false");
}

// The default window number is the one the flag table passes in by hand; tests that close a real
// window pass that window's number, 1001, instead. An ax value of -1 marks a list that could not
// be read.
std::string fullScreenCheck(int attempt, int ax, int onscreen, int otherSpaces, bool empty,
                            int windowID = 4242) {
  return "close check: source=fullScreen pid=501 windowID=" + std::to_string(windowID) +
         " attempt=" + std::to_string(attempt) + " ax=" + std::to_string(ax) +
         " onscreen=" + std::to_string(onscreen) + " otherSpaces=" + std::to_string(otherSpaces) +
         " empty=" + (empty ? "true" : "false");
}

const char* const kCandidate = "close candidate: source=keyboard kind=standard pid=501";
const char* const kKeyboardQuit = "quit requested: source=keyboard pid=501 accepted=true";
const char* const kFullScreenQuit = "quit requested: source=fullScreen pid=501 accepted=true";

// What the first check of a row meets: a failed read of the accessibility list, one open window,
// or no window at all.
enum class Finding { unavailable, windows, empty };

// One check with a given carried flag and finding; then the application has no window left, and
// what the successor (if any) logs shows the flag it was handed: a successor carrying true quits
// at once, one carrying false only notes the empty look.
struct FlagRow {
  const char* name;
  // True means the check before this one found the application empty, so one more empty look is
  // enough to quit.
  bool flag;
  Finding finding;
  // Rows start at a chosen attempt, so the limits at 7 and 8 can be tested without running the
  // whole chain.
  int attempt;
  // The complete log in order; an unexpected extra check or quit fails the row as much as a
  // missing one.
  std::vector<std::string> records;
};

// The application of a flag row: running, its window (if any) closed after the first check.
struct FlagWorld : ClosingWorld {
  AppHandle notes = app("Notes", "com.example.Notes");
  // Zero means no window was opened, and emptyNow relies on that to skip the close.
  WindowHandle n1 = 0;

  explicit FlagWorld(Finding finding) {
    if (finding == Finding::windows) n1 = window(notes);
    if (finding == Finding::unavailable) {
      // Only one read fails, so the successor reads the list normally and finds it empty.
      desktop.setAXFault(notes, "AXWindows", AXError::cannotComplete, 1);
    }
  }
  void emptyNow() {
    if (n1) desktop.windows().close(n1);
  }
};

// The keyboard chain treats an open window differently depending on the flag: with false it looks
// again, with true it ends at once, since a window that shows up after an empty look means the
// application is still in use.
TEST(ChecksTest, KeyboardFlagTable) {
  const std::string unavailable0 =
      "close check unavailable: source=keyboard pid=501 attempt=0 axStatus=-25204";
  const std::vector<FlagRow> rows = {
      {"false, unavailable: next check, flag false",
       false,
       Finding::unavailable,
       0,
       {unavailable0, keyboardCheck(1, 0, 0, true)}},
      {"false, windows: next check, flag false",
       false,
       Finding::windows,
       0,
       {keyboardCheck(0, 1, 1, false), keyboardCheck(1, 0, 0, true)}},
      {"false, empty: next check, flag true",
       false,
       Finding::empty,
       0,
       {keyboardCheck(0, 0, 0, true), keyboardCheck(1, 0, 0, true), kKeyboardQuit}},
      {"true, unavailable: next check, flag false",
       true,
       Finding::unavailable,
       0,
       {unavailable0, keyboardCheck(1, 0, 0, true)}},
      {"true, windows: chain ends", true, Finding::windows, 0, {keyboardCheck(0, 1, 1, false)}},
      {"true, empty: quit", true, Finding::empty, 0, {keyboardCheck(0, 0, 0, true), kKeyboardQuit}},
      {"last attempt, true, empty: quit all the same",
       true,
       Finding::empty,
       7,
       {keyboardCheck(7, 0, 0, true), kKeyboardQuit}},
      {"last attempt, false, empty: no successor",
       false,
       Finding::empty,
       7,
       {keyboardCheck(7, 0, 0, true)}},
      {"last attempt, unavailable: no successor",
       false,
       Finding::unavailable,
       7,
       {"close check unavailable: source=keyboard pid=501 attempt=7 axStatus=-25204"}},
      {"attempt 6 still has a successor",
       false,
       Finding::empty,
       6,
       {keyboardCheck(6, 0, 0, true), keyboardCheck(7, 0, 0, true), kKeyboardQuit}},
  };
  for (const FlagRow& row : rows) {
    SCOPED_TRACE(row.name);
    FlagWorld w(row.finding);
    // The check is scheduled directly instead of through a key press, which is why no row expects
    // a candidate record.
    w.monitor->scheduleKeyboardCheck(w.running(w.notes), w.monitor->keyboardRequestID(),
                                     row.attempt, row.flag);
    // This wait runs just the first check. The window may go only after it, or the row's finding
    // would be lost, and the second wait then runs the successor at 300 ms, too early for a third
    // check.
    w.wait(ms(150));
    w.emptyNow();
    w.wait(ms(150));
    EXPECT_EQ(w.logs(), row.records);
  }
}

// Unlike the keyboard chain, this one goes on after finding a window even when it carried true,
// handing on false. An unreadable list is logged in the ordinary check record, with ax=-1 and
// empty=false, and so cannot lead to a quit.
TEST(ChecksTest, FullScreenFlagTable) {
  const std::vector<FlagRow> rows = {
      {"false, not empty: next check, flag false",
       false,
       Finding::windows,
       0,
       {fullScreenCheck(0, 1, 1, 0, false), fullScreenCheck(1, 0, 0, 0, true)}},
      {"false, empty: next check, flag true",
       false,
       Finding::empty,
       0,
       {fullScreenCheck(0, 0, 0, 0, true), fullScreenCheck(1, 0, 0, 0, true), kFullScreenQuit}},
      {"true, not empty: next check, flag false",
       true,
       Finding::windows,
       0,
       {fullScreenCheck(0, 1, 1, 0, false), fullScreenCheck(1, 0, 0, 0, true)}},
      {"true, empty: quit",
       true,
       Finding::empty,
       0,
       {fullScreenCheck(0, 0, 0, 0, true), kFullScreenQuit}},
      {"true, window list unreadable: absent, never empty",
       true,
       Finding::unavailable,
       0,
       {fullScreenCheck(0, -1, 0, 0, false), fullScreenCheck(1, 0, 0, 0, true)}},
      {"last attempt, false, empty: no successor",
       false,
       Finding::empty,
       8,
       {fullScreenCheck(8, 0, 0, 0, true)}},
      {"last attempt, true, empty: quit all the same",
       true,
       Finding::empty,
       8,
       {fullScreenCheck(8, 0, 0, 0, true), kFullScreenQuit}},
  };
  for (const FlagRow& row : rows) {
    SCOPED_TRACE(row.name);
    FlagWorld w(row.finding);
    w.monitor->scheduleFullScreenCheck(w.running(w.notes), 4242, w.monitor->fullScreenRequestID(),
                                       row.attempt, row.flag);
    // The delay depends on the attempt number: attempt 0 waits 800 ms and a row starting at
    // attempt 8 only 250 ms.
    w.wait(row.attempt == 0 ? ms(800) : ms(250));
    w.emptyNow();
    w.wait(ms(250));
    EXPECT_EQ(w.logs(), row.records);
  }
}

TEST(ChecksTest, KeyboardTimelineWhenTheWindowClosesAtOnce) {
  ClosingWorld w;
  auto [notes, n1] = w.lastWindowApp();
  w.cmdW();
  // Attempt 7 would fall at 1200 ms, so this wait is long enough to expose any check that wrongly
  // follows the quit.
  w.wait(ms(3000));
  const std::vector<Line> expected = {
      {0, kCandidate},
      {ms(150), keyboardCheck(0, 0, 0, true)},
      {ms(300), keyboardCheck(1, 0, 0, true)},
      {ms(300), kKeyboardQuit},
  };
  EXPECT_EQ(w.timedLogs(), expected);
  EXPECT_FALSE(w.desktop.processes().isRunning(notes));
  EXPECT_EQ(w.desktop.scheduler().pending(), 0u) << "work left behind by an ended chain";
}

// The dialog keeps two windows in both lists, so no look is empty, the flag stays false and the
// chain runs through all its attempts.
TEST(ChecksTest, SaveDialogKeepsTheApplicationAndTheChainEndsAtAttemptSeven) {
  ClosingWorld w;
  auto [notes, n1] = w.lastWindowApp(AppParams{.onClose = OnClose::dialog});
  w.cmdW();
  w.wait(ms(5000));
  const auto lines = w.timedLogs();
  // One candidate record plus the eight checks, attempts 0 to 7.
  ASSERT_EQ(lines.size(), 9u);
  for (int attempt = 0; attempt <= 7; ++attempt) {
    // Attempt 0 falls at 150 ms and attempt 7 at 1200 ms, each 150 ms after the one before.
    EXPECT_EQ(lines[1 + attempt],
              (Line{ms(150) * (attempt + 1), keyboardCheck(attempt, 2, 2, false)}));
  }
  EXPECT_TRUE(w.desktop.processes().isRunning(notes));
  EXPECT_EQ(w.desktop.scheduler().pending(), 0u);
}

TEST(ChecksTest, KeyboardChainEndsWhenAWindowComesBackAfterAnEmptyLook) {
  ClosingWorld w;
  auto [notes, n1] = w.lastWindowApp();
  w.cmdW();
  // 200 ms lies between the empty look at 150 ms and the next one at 300 ms, so the new window
  // meets a check that carries true, which ends the chain.
  w.wait(ms(200));
  w.window(notes);  // the application opens a new window
  w.wait(ms(3000));
  EXPECT_EQ(w.logs(), (std::vector<std::string>{kCandidate, keyboardCheck(0, 0, 0, true),
                                                keyboardCheck(1, 1, 1, false)}));
  EXPECT_TRUE(w.desktop.processes().isRunning(notes));
}

// Emptiness in the keyboard chain rests on the accessibility list alone: both checks log
// onscreen=1 and the application is still asked to quit.
TEST(ChecksTest, EmptyAccessibilityListIsEmptyWhateverTheWindowServerSays) {
  ClosingWorld w;
  AppHandle notes = w.app("Notes", "com.example.Notes");
  w.window(notes, WindowParams{.hasAX = false});  // listed by the window server only
  // The second window has the focus and is the one the shortcut closes, which leaves only the
  // window that accessibility does not list.
  w.desktop.windows().focus(w.window(notes));
  w.cmdW();
  w.wait(ms(1000));
  EXPECT_EQ(w.logs(), (std::vector<std::string>{kCandidate, keyboardCheck(0, 0, 1, true),
                                                keyboardCheck(1, 0, 1, true), kKeyboardQuit}));
}

TEST(ChecksTest, UnreadableListsForgetNothingButDelayTheQuit) {
  ClosingWorld w;
  auto [notes, n1] = w.lastWindowApp();
  w.cmdW();
  // The fault is set after the key press, so both failures fall on the checks at 150 and 300 ms.
  // They use up attempts 0 and 1, and the two empty looks needed follow at 450 and 600 ms, 300 ms
  // later than on an undisturbed run.
  w.desktop.setAXFault(notes, "AXWindows", AXError::cannotComplete, 2);
  w.wait(ms(2000));
  const std::vector<Line> expected = {
      {0, kCandidate},
      {ms(150), "close check unavailable: source=keyboard pid=501 attempt=0 axStatus=-25204"},
      {ms(300), "close check unavailable: source=keyboard pid=501 attempt=1 axStatus=-25204"},
      {ms(450), keyboardCheck(2, 0, 0, true)},
      {ms(600), keyboardCheck(3, 0, 0, true)},
      {ms(600), kKeyboardQuit},
  };
  EXPECT_EQ(w.timedLogs(), expected);
}

TEST(ChecksTest, WrongTypeOfWindowListLogsStatusZero) {
  ClosingWorld w;
  auto [notes, n1] = w.lastWindowApp();
  w.cmdW();
  // No error code is given, so the read itself succeeds and only its result is unusable; the
  // status logged is therefore 0, the accessibility API's success value.
  w.desktop.setAXFault(notes, "AXWindows", std::nullopt, 1);
  w.wait(ms(150));
  EXPECT_EQ(w.logs().back(),
            "close check unavailable: source=keyboard pid=501 attempt=0 axStatus=0");
}

// What happens to a running chain when the world or the program changes under it.
struct Interruption {
  const char* name;
  // Runs after the chain has started and before its first check is due, on a world whose
  // application under test has pid 501.
  std::function<void(ClosingWorld&, AppHandle)> act;
  std::string keyboardRecord;  // what the keyboard chain's next check logs
  // True only for the row that turns the keyboard feature off, as full-screen checks do not depend
  // on that switch.
  bool fullScreenContinues;
};

// The rows are built once and shared by the keyboard and the full-screen test, so both chains face
// the same events; the returned reference stays valid because the vector is static.
const std::vector<Interruption>& interruptions() {
  static const std::vector<Interruption> rows = {
      {"keyboard switched off",
       [](ClosingWorld& w, AppHandle) { w.monitor->setKeyboardEnabled(false); },
       "close check cancelled: source=keyboard reason=monitorChanged pid=501", true},
      {"monitor stopped", [](ClosingWorld& w, AppHandle) { w.monitor->stop(); },
       "close check cancelled: source=keyboard reason=monitorChanged pid=501", false},
      {"application made exempt",
       [](ClosingWorld& w, AppHandle) {
         w.monitor->setRules({AppRule(AppRule::Match::bundleID, "com.example.Notes")});
       },
       "close check cancelled: source=keyboard reason=ruleChanged pid=501", false},
      {"application quits by itself",
       [](ClosingWorld& w, AppHandle a) { w.desktop.processes().endProcess(a); },
       "close check cancelled: source=keyboard reason=targetStopped pid=501", false},
      {"pid handed to another process",
       [](ClosingWorld& w, AppHandle a) {
         // The first process must end before the new one takes its pid. A chain that compared pids
         // alone would take the newcomer for its target, so the expected reason is still
         // targetStopped.
         w.desktop.processes().endProcess(a);
         *w.desktop.windows().openWindow(w.app("Other", "com.example.Other", AppParams{.pid = 501}),
                                         {});
       },
       "close check cancelled: source=keyboard reason=targetStopped pid=501", false},
  };
  return rows;
}

TEST(ChecksTest, KeyboardChainCancellations) {
  for (const Interruption& row : interruptions()) {
    SCOPED_TRACE(row.name);
    ClosingWorld w;
    auto [notes, n1] = w.lastWindowApp(AppParams{.onClose = OnClose::keep});
    w.cmdW();
    // Still ahead of the first check at 150 ms. The cancellation is expected at 150 ms, not at 50,
    // because the change is noticed when the check runs and not when it happens.
    w.wait(ms(50));
    row.act(w, notes);
    w.wait(ms(3000));
    EXPECT_EQ(w.timedLogs(), (std::vector<Line>{{0, kCandidate}, {ms(150), row.keyboardRecord}}));
    // For the reused pid this finds the new process; in the rows where the original is still
    // running it finds that one, which must not have been asked to quit either.
    if (auto reused = w.desktop.processes().appWithPid(501)) {
      EXPECT_EQ(w.quitRequests(*reused), 0) << "the process that reused the pid was asked to quit";
    }
    EXPECT_EQ(w.desktop.scheduler().pending(), 0u);
  }
}

// Full-screen chains end silently, and only the mouse tap matters to them.
TEST(ChecksTest, FullScreenChainInterruptions) {
  for (const Interruption& row : interruptions()) {
    SCOPED_TRACE(row.name);
    ClosingWorld w;
    AppHandle notes = w.app("Notes", "com.example.Notes");
    // A focused full-screen window makes the same key press start the full-screen chain: the
    // candidate names the keyboard as its source, but the checks that follow say
    // source=fullScreen.
    w.desktop.windows().focus(w.window(notes, WindowParams{.fullscreen = true}));
    w.cmdW();
    ASSERT_EQ(w.logs(),
              std::vector<std::string>{
                  "close candidate: source=keyboard kind=fullScreen pid=501 windowID=1001"});
    // The first full-screen check is due at 800 ms, so the event arrives while the chain is still
    // waiting.
    w.wait(ms(100));
    row.act(w, notes);
    w.wait(ms(3000));
    const auto records = w.logs();
    if (row.fullScreenContinues) {
      EXPECT_EQ(records, (std::vector<std::string>{
                             records.front(), fullScreenCheck(0, 0, 0, 0, true, 1001),
                             fullScreenCheck(1, 0, 0, 0, true, 1001), kFullScreenQuit}));
    } else {
      EXPECT_EQ(records.size(), 1u) << records.back();
      if (auto reused = w.desktop.processes().appWithPid(501)) {
        EXPECT_EQ(w.quitRequests(*reused), 0)
            << "the process that reused the pid was asked to quit";
      }
    }
    EXPECT_EQ(w.desktop.scheduler().pending(), 0u);
  }
}

// The second full-screen window sits on a Space that is not current, so ax and onscreen are both 0
// and only otherSpaces=1 keeps the look from being empty. A chain relying on the accessibility
// list alone would quit an application that still has a window.
TEST(ChecksTest, FullScreenWindowLeftOnAnotherSpaceKeepsTheApplication) {
  ClosingWorld w;
  AppHandle movie = w.app("Notes", "com.example.Notes");
  WindowHandle f1 = w.window(movie, WindowParams{.fullscreen = true});
  w.window(movie, WindowParams{.fullscreen = true});
  w.desktop.windows().focus(f1);
  w.clickClose(f1);
  w.wait(ms(5000));
  const auto lines = w.timedLogs();
  // One candidate record plus nine checks, attempts 0 to 8.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0].text,
            "close candidate: source=redButton kind=fullScreen pid=501 windowID=1001");
  for (int attempt = 0; attempt <= 8; ++attempt) {
    // Attempt 0 falls at 800 ms and attempt 8 at 800 + 8 * 250 = 2800 ms.
    EXPECT_EQ(lines[1 + attempt],
              (Line{ms(800) + ms(250) * attempt, fullScreenCheck(attempt, 0, 0, 1, false, 1001)}));
  }
  EXPECT_EQ(lines.back().time, ms(2800));
  EXPECT_TRUE(w.desktop.processes().isRunning(movie));
  EXPECT_EQ(w.desktop.scheduler().pending(), 0u);
}

TEST(ChecksTest, RefusedQuitIsNotAskedAgain) {
  for (bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "keyboard");
    ClosingWorld w;
    AppHandle notes = w.app("Notes", "com.example.Notes", AppParams{.quit = QuitAnswer::refuse});
    // The window's kind selects the chain, so one loop body covers both of them.
    w.desktop.windows().focus(w.window(notes, WindowParams{.fullscreen = fullScreen}));
    w.cmdW();
    w.wait(ms(5000));
    // The wait reaches past the last attempt of either chain (1200 and 2800 ms), so a count of 1
    // shows that a refusal ends the chain just as an accepted quit does.
    EXPECT_EQ(w.quitRequests(notes), 1);
    EXPECT_EQ(w.logs().back(), std::string("quit requested: source=") +
                                   (fullScreen ? "fullScreen" : "keyboard") +
                                   " pid=501 accepted=false");
    EXPECT_TRUE(w.desktop.processes().isRunning(notes));
    EXPECT_EQ(w.desktop.scheduler().pending(), 0u);
  }
}

TEST(ChecksTest, PendingChecksDoNotKeepTheMonitorAlive) {
  ClosingWorld w;
  WindowHandle f = w.window(w.app("Movie", "com.example.Movie"), WindowParams{.fullscreen = true});
  AppHandle notes = w.app("Notes", "com.example.Notes");
  // The full-screen window has a Space of its own, so this one is put on Space 1 explicitly.
  w.desktop.windows().focus(w.window(notes, WindowParams{.space = 1}));
  w.cmdW();  // a keyboard chain for Notes
  w.desktop.windows().focus(f);
  w.cmdW();  // a full-screen chain for Movie
  std::weak_ptr<CloseMonitor> weak = w.monitor;
  w.monitor.reset();
  // Tested before any time passes, while both chains still have a check waiting: scheduled work
  // that owned the monitor would keep it alive here.
  EXPECT_TRUE(weak.expired());
  w.wait(ms(3000));
  // Just the two candidate records. Checks that come due after the monitor is gone must log
  // nothing and ask no application to quit.
  EXPECT_EQ(w.logs().size(), 2u);
  EXPECT_TRUE(w.desktop.processes().isRunning(notes));
  EXPECT_EQ(w.desktop.scheduler().pending(), 0u);
}

}  // namespace
}  // namespace vespane
