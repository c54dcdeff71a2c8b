/*
 * Drives the monitor's keyboard path with Cmd-W. The key goes through to the application, which
 * closes its window itself; the monitor merely notes a candidate when the focused window is the
 * last standard one or full screen. A candidate shows as a CloseMonitor log record and as the next
 * keyboardRequestID. A chain of timed checks then looks whether the application is left without
 * windows, and a quit request follows the second empty check. Tests that look at the candidate
 * alone stop before the first check is due.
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
using desktop::InputVerdict;
using desktop::WindowHandle;
using desktop::WindowKind;
using desktop::WindowParams;
using test::ClosingWorld;
using test::Line;
using test::ms;

// The first application launched in a new world gets pid 501 and the next one 502, so a test that
// launches another application first cannot use this text.
const char* const kStandardCandidate = "close candidate: source=keyboard kind=standard pid=501";

// Caps lock, fn, numeric pad and help bits do not matter, and an upper-case W is accepted. The
// whole character string is compared, so "ww" fails, and a repeat never counts. The key is
// delivered in every row, candidate or not.
TEST(KeyboardTest, OnlyCommandWithoutShiftControlOrOptionStartsACandidate) {
  struct Row {
    const char* name;
    std::uint64_t extra;  // besides Command
    const char* character;
    bool repeat;
    bool candidate;
  };
  const std::vector<Row> rows = {
      {"cmd-w", 0, "w", false, true},
      {"caps lock, upper-case W", kModifierCapsLock, "W", false, true},
      {"fn", kModifierFunction, "w", false, true},
      {"numeric pad and help bits", kModifierNumericPad | kModifierHelp, "w", false, true},
      {"cmd-shift-w", kModifierShift, "w", false, false},
      {"cmd-opt-w", kModifierOption, "w", false, false},
      {"ctrl-cmd-w", kModifierControl, "w", false, false},
      {"cmd-e", 0, "e", false, false},
      {"cmd-ww", 0, "ww", false, false},
      {"repeat", 0, "w", true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClosingWorld w;
    w.lastWindowApp(AppParams{.onClose = desktop::OnClose::keep});
    EXPECT_EQ(w.cmdW(row.extra, row.character, row.repeat), InputVerdict::delivered);
    EXPECT_EQ(w.logs(), row.candidate ? std::vector<std::string>{kStandardCandidate}
                                      : std::vector<std::string>{});
    // Numbering starts from 0, and a rejected key must not use up a number.
    EXPECT_EQ(w.monitor->keyboardRequestID(), row.candidate ? 1 : 0);
  }
}

// eventWithCGEvent: may fail for a key the monitor's process cannot read; the key still reaches
// the application, which closes its window, and the monitor lets it pass without a candidate.
TEST(KeyboardTest, AKeyThatCannotBecomeAnNSEventStartsNothing) {
  ClosingWorld w;
  auto [notes, window] = w.lastWindowApp();
  // Sent with desktop.key because cmdW has no parameter for an event that cannot be converted.
  EXPECT_EQ(w.desktop.key(kModifierCommand, "w", false, /*convertible=*/false),
            InputVerdict::delivered);
  // A chain would check 150 and 300 ms after the key, so by now it would have logged, and the
  // application left without a window would have been asked to quit.
  w.wait(ms(2000));
  EXPECT_FALSE(w.desktop.windows().isOpen(window));
  EXPECT_TRUE(w.desktop.processes().isRunning(notes));
  EXPECT_TRUE(w.logs().empty());
  EXPECT_EQ(w.monitor->keyboardRequestID(), 0);

  // The next key is an ordinary one again.
  w.lastWindowApp(AppParams{.onClose = desktop::OnClose::keep}, "Mail", "com.example.Mail");
  w.cmdW();
  // The unreadable key took no number, so this is request 1.
  EXPECT_EQ(w.monitor->keyboardRequestID(), 1);
}

TEST(KeyboardTest, WithoutCommandNothingAtAll) {
  ClosingWorld w;
  w.lastWindowApp();
  // cmdW always adds Command, so the plain key is sent directly.
  EXPECT_EQ(w.desktop.key(0, "w", false), InputVerdict::delivered);
  w.wait(ms(2000));
  EXPECT_TRUE(w.logs().empty());
}

TEST(KeyboardTest, HoldingCommandWGivesOneCandidate) {
  ClosingWorld w;
  // The window has to stay open. With it gone, the repeats would find no standard window and could
  // start nothing, whatever the rule for repeats.
  w.lastWindowApp(AppParams{.onClose = desktop::OnClose::keep});
  w.cmdW();
  w.cmdW(0, "w", true);
  w.cmdW(0, "w", true);
  EXPECT_EQ(w.logs(), std::vector<std::string>{kStandardCandidate});
  EXPECT_EQ(w.monitor->keyboardRequestID(), 1);
}

// Who is in front and what is focused decide the candidate; the key always goes through.
TEST(KeyboardTest, FrontApplicationAndFocusedWindowDecideTheCandidate) {
  struct Row {
    const char* name;
    std::function<void(ClosingWorld&)> setup;
    std::string candidate;  // the record, or empty for none
  };
  // The rows capture this helper by reference, so it must outlive the loop that calls them.
  auto notes = [](ClosingWorld& w) { return w.app("Notes", "com.example.Notes"); };
  const std::vector<Row> rows = {
      {"last standard window",
       [&](ClosingWorld& w) { w.desktop.windows().focus(w.window(notes(w))); }, kStandardCandidate},
      {"two standard windows",
       [&](ClosingWorld& w) {
         AppHandle a = notes(w);
         w.window(a);
         w.desktop.windows().focus(w.window(a));
       },
       ""},
      {"a panel beside the only standard window",
       [&](ClosingWorld& w) {
         AppHandle a = notes(w);
         WindowHandle main = w.window(a);
         w.window(a, WindowParams{.kind = WindowKind::floating});
         w.desktop.windows().focus(main);
       },
       kStandardCandidate},
      {"a dialog focused, alone",
       [&](ClosingWorld& w) {
         w.desktop.windows().focus(w.window(notes(w), WindowParams{.kind = WindowKind::dialog}));
       },
       ""},
      {"a dialog focused over the only standard window",
       [&](ClosingWorld& w) {
         AppHandle a = notes(w);
         w.window(a);
         // The count of standard windows is one, but the focused window is not that one: closing
         // the dialog leaves the main window open.
         w.desktop.windows().focus(w.window(a, WindowParams{.kind = WindowKind::dialog}));
       },
       ""},
      {"exempt by bundle identifier",
       [&](ClosingWorld& w) {
         w.monitor->setRules({AppRule(AppRule::Match::bundleID, "com.example.Notes")});
         w.desktop.windows().focus(w.window(notes(w)));
       },
       ""},
      {"neither bundle identifier nor name",
       [&](ClosingWorld& w) {
         w.desktop.windows().focus(w.window(*w.desktop.launchApp(AppParams{})));
       },
       ""},
      {"the program itself in front",
       [&](ClosingWorld& w) {
         // Notes has a single standard window and would qualify in front; with the program itself
         // in front, nothing is started.
         w.window(notes(w));
         w.window(*w.desktop.programApp());
         w.desktop.activateProgram();
       },
       ""},
      {"no front application",
       [&](ClosingWorld& w) { w.window(notes(w), WindowParams{.background = true}); }, ""},
      {"focused window unreadable",
       [&](ClosingWorld& w) {
         AppHandle a = notes(w);
         w.desktop.windows().focus(w.window(a));
         // The window that the key would close is unknown, so the count alone does not make a
         // candidate.
         w.desktop.setAXFault(a, "AXFocusedWindow", AXError::cannotComplete, std::nullopt);
       },
       ""},
      {"window list of the wrong type",
       [&](ClosingWorld& w) {
         AppHandle a = notes(w);
         w.desktop.windows().focus(w.window(a));
         // An unusable list gives no count, and an unknown count is not taken for one.
         w.desktop.setAXFault(a, "AXWindows", std::nullopt, std::nullopt);
       },
       ""},
      {"window server unavailable",
       [&](ClosingWorld& w) {
         w.desktop.windows().focus(w.window(notes(w)));
         // The Accessibility answers are intact and would give a count of one. The window server's
         // list is needed as well, and without it no candidate starts.
         w.desktop.setWindowListFailure(std::nullopt);
       },
       ""},
      {"full screen beside further standard windows",
       [&](ClosingWorld& w) {
         AppHandle a = notes(w);
         w.window(a);
         w.window(a);
         // A full-screen window qualifies whatever the count, here three. Its record carries the
         // window number, 1003 for the third window opened in this world.
         w.desktop.windows().focus(w.window(a, WindowParams{.fullscreen = true}));
       },
       "close candidate: source=keyboard kind=fullScreen pid=501 windowID=1003"},
      {"full screen without a screen-sized window number",
       [&](ClosingWorld& w) {
         WindowHandle f = w.window(notes(w), WindowParams{.fullscreen = true});
         w.desktop.windows().focus(f);
         // Without a usable number a full-screen window is no candidate, and it does not fall back
         // to the standard kind although it is the only window.
         w.desktop.windows().setFieldFault(f, "kCGWindowNumber", desktop::FieldFault::badType);
       },
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClosingWorld w;
    row.setup(w);
    EXPECT_EQ(w.cmdW(), InputVerdict::delivered);
    EXPECT_EQ(w.logs(),
              row.candidate.empty() ? std::vector<std::string>{} : std::vector{row.candidate});
  }
}

TEST(KeyboardTest, TheNewerCandidateWinsAndTheOlderChainSaysSo) {
  ClosingWorld w;
  auto [notes, n1] = w.lastWindowApp();
  AppHandle mail = w.app("Mail", "com.example.Mail");
  WindowHandle m1 = w.window(mail);
  // The first key must go to Notes, though Mail was opened after it.
  w.desktop.windows().focus(n1);
  w.cmdW();
  w.wait(ms(50));
  w.desktop.windows().focus(m1);
  w.cmdW();
  w.wait(ms(2000));
  // The older chain is not stopped at once: its first check, due at 150 ms, finds that a newer
  // request has taken over and logs that instead. The newer chain began at 50 ms, so it checks at
  // 50 + 150 = 200 and again at 350, where the second empty result leads straight to the quit.
  const std::vector<Line> expected = {
      {0, "close candidate: source=keyboard kind=standard pid=501"},
      {ms(50), "close candidate: source=keyboard kind=standard pid=502"},
      {ms(150), "close check cancelled: source=keyboard reason=monitorChanged pid=501"},
      {ms(200), "close check: source=keyboard pid=502 attempt=0 ax=0 onscreen=0 empty=true"},
      {ms(350), "close check: source=keyboard pid=502 attempt=1 ax=0 onscreen=0 empty=true"},
      {ms(350), "quit requested: source=keyboard pid=502 accepted=true"},
  };
  EXPECT_EQ(w.timedLogs(), expected);
  // Notes lost its window too, but its chain was cancelled, so it was never asked to quit.
  EXPECT_TRUE(w.desktop.processes().isRunning(notes));
  EXPECT_FALSE(w.desktop.processes().isRunning(mail));
}

TEST(KeyboardTest, DisabledTapIsReenabledAndWatchesAgain) {
  for (EventType reason : {kCGEventTapDisabledByTimeout, kCGEventTapDisabledByUserInput}) {
    SCOPED_TRACE(reason);
    ClosingWorld w;
    w.lastWindowApp(AppParams{.onClose = desktop::OnClose::keep});
    // The monitor has to switch the tap on again in response to this notice. If the tap stayed
    // off, the next key would pass unseen and the log would be empty.
    w.desktop.disableTap(desktop::TapKind::keyboard, reason);
    w.cmdW();
    EXPECT_EQ(w.logs(), std::vector<std::string>{kStandardCandidate});
  }
}

}  // namespace
}  // namespace vespane
