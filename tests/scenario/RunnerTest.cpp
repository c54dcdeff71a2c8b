/*
 * Plays scenario texts from end to end and judges them by whether they passed, by the transcript
 * and, for files, by the exit status and the error stream. A script is parsed whole first; then
 * its lines are played in order until one fails. Many tests put a common desk of setup lines
 * before each row's script, and the line numbers in the expected messages count those lines too.
 * Two tests change an environment variable of the process and put it back at their end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "language/Lexer.hpp"
#include "scenario/Demo.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"
#include "tests/support/TempDir.hpp"

namespace vespane::scenario {
namespace {

// A desktop with Notes (one window), Mail (two windows) and the program, trusted.
const char* kDesk =
    "screen 1440x900\n"
    "app Notes bundle=com.example.Notes\n"
    "window n1 Notes\n"
    "app Mail bundle=com.example.Mail\n"
    "window m1 Mail frame=300,300,600,400\n"
    "window m2 Mail frame=900,100,400,300\n"
    "permission accessibility on\n"
    "launch\n";

// Applications made without a pid are numbered from 501 in the order of their lines, so Notes has
// 501 and Mail 502. Putting another application before Notes in kDesk would change this record.
const char* kQuitNotes = "quit requested: source=redButton kind=standard pid=501 accepted=true";

// Only a pointer to `out` is kept, so the stream has to outlive the run that gets these options.
RunOptions options(std::ostream& out) {
  RunOptions o;
  o.out = &out;
  o.resources = VESPANE_BUNDLE_DIR;
  return o;
}

struct Played {
  bool passed = false;
  std::string transcript;
};

// Parses and plays one script under the name t.vsc, which the expected messages begin with. A
// parse error marks the test as failed by itself: the empty result has `passed` false, and a row
// that expects a failure would otherwise take it for one.
Played play(const std::string& text) {
  auto parsed = parseScenario("t.vsc", text);
  if (auto error = std::get_if<ParseError>(&parsed)) {
    ADD_FAILURE() << error->text();
    return {};
  }
  std::ostringstream out;
  Played p;
  p.passed = playScenario(std::get<Scenario>(parsed), options(out));
  p.transcript = out.str();
  return p;
}

TEST(RunnerTest, ExpectationsHoldOrFailWithTheirLine) {
  struct Case {
    const char* name;
    std::string script;   // played after kDesk (8 lines)
    const char* failure;  // empty: every expectation holds; else a part of the failure line
  };
  const std::string quit = std::string("click n1.close\n");
  const std::string log = std::string("expect log \"") + kQuitNotes + "\"\n";
  const Case cases[] = {
      {"red button on a last window",
       quit + "expect swallowed\n" + log + "expect terminated Notes\n", ""},
      {"each record is checked once", quit + log + log,
       "t.vsc:11: expected log \"quit requested: source=redButton kind=standard pid=501 "
       "accepted=true\", got no record"},
      {"records are checked in order",
       "click n1.close\nclick m1.close\nclick m2.close\n"
       "expect log \"quit requested: source=redButton kind=standard pid=502 accepted=true\"\n",
       "t.vsc:12: expected log \"quit requested: source=redButton kind=standard pid=502 "
       "accepted=true\", got \"quit requested: source=redButton kind=standard pid=501"},
      {"no-log holds once all are checked", quit + log + "expect no-log\n", ""},
      {"no-log names the unchecked record", quit + "expect no-log\n",
       "t.vsc:10: expected no log record, got \"quit requested"},
      {"a second window keeps its application",
       "click m1.close\nexpect delivered\n"
       "expect running Mail\nexpect windows Mail 1\nexpect no-log\n",
       ""},
      {"the failing line stops the scenario", "expect terminated Notes\nquit Notes\n",
       "t.vsc:9: expected Notes terminated, got running"},
      {"time moves only by wait", "wait 0.15\nexpect time 0.150\nwait 1\nexpect time 1.15\n", ""},
      {"menu rows are read without opening the menu",
       "expect status status.enabled\nexpect menu-row menu.enable on enabled plain\n"
       "expect no-menu-row menu.grantAccessibility\n",
       ""},
      {"a row mark that does not hold", "expect menu-row menu.enable off\n",
       "t.vsc:9: expected menu row \"Quit Apps When Their Last Window Closes\" off, got"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = play(std::string(kDesk) + c.script);
    // A row that must fail also has to show its own message, so a script that fails for some other
    // reason does not count.
    EXPECT_EQ(p.passed, std::string(c.failure).empty()) << p.transcript;
    if (*c.failure) {
      EXPECT_NE(p.transcript.find(c.failure), std::string::npos) << p.transcript;
    }
  }
  // Nothing after a failed expectation is played.
  auto stopped = play(std::string(kDesk) + "expect terminated Notes\nquit Notes\n");
  // The blanks are the padding of the transcript's first column. As this looks for something
  // absent, the text has to be kept in step with that padding.
  EXPECT_EQ(stopped.transcript.find("quit   Notes"), std::string::npos) << stopped.transcript;
}

TEST(RunnerTest, HappeningsAreConsumedPerKind) {
  // Without Accessibility, switching monitoring on shows the alert; its first button opens
  // System Settings.
  const std::string noTrust = "screen 1440x900\nlaunch\nalert-answer 1\nmenu choose menu.enable\n";
  // The buttons are listed in the order of the alert, and alert-answer counts them from 1: 1 opens
  // System Settings and 2 cancels.
  const std::string alert =
      "expect alert accessibility.title "
      "buttons=\"accessibility.openSystemSettings,common.cancel\"\n";
  const std::string url =
      "expect opened-url "
      "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility\n";
  struct Case {
    const char* name;
    std::string script;
    bool passes;
  };
  // A check takes what it finds, so the same alert cannot be expected twice, but it takes only its
  // own kind: the alert and the URL can be checked in either order. In the last row the answer 2
  // is laid ready, choosing the menu row again brings a second alert, and the same expectation
  // holds once more.
  const Case cases[] = {
      {"alert and URL each seen once, in any order", url + alert, true},
      {"a consumed alert is gone", alert + alert, false},
      {"no-alert holds after the alert is consumed", alert + "expect no-alert\n" + url, true},
      {"an unconsumed alert fails no-alert", "expect no-alert\n", false},
      {"an alert expectation leaves URLs alone", alert + url + "expect no-opened-url\n", true},
      {"the wrong buttons do not match", "expect alert accessibility.title buttons=common.cancel\n",
       false},
      {"later alerts come into view after no-alert",
       alert + "expect no-alert\nalert-answer 2\nmenu choose menu.enable\n" + alert, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = play(noTrust + c.script);
    EXPECT_EQ(p.passed, c.passes) << p.transcript;
  }
}

TEST(RunnerTest, RunFilesExitStatus) {
  const test::TempDir dir;
  const auto good =
      dir.write("good.vsc", std::string(kDesk) + "click n1.close\nexpect terminated Notes\n");
  const auto bad = dir.write("bad.vsc", std::string(kDesk) +
                                            "expect running Notes\nquit Notes\n"
                                            "expect running Notes\n");
  const auto broken = dir.write("broken.vsc", "screen 800x600\nscreen 800x600 at=1,2,3\n");
  struct Case {
    const char* name;
    std::vector<std::string> files;
    int status;
    const char* out;  // a part of standard output
    const char* err;  // a part of standard error
  };
  // The status is 0 when all files pass, 1 when one fails in play and 2 when one cannot be read or
  // parsed, where 2 wins over 1. A file of the last kind counts neither as passed nor as failed,
  // so a missing file alone gives 0 and 0, and the files beside it are still played.
  const Case cases[] = {
      {"all hold", {good}, 0, "1 passed, 0 failed", ""},
      {"one fails", {good, bad}, 1, "1 passed, 1 failed", ""},
      {"a parse error keeps only its file from playing",
       {good, broken},
       2,
       "1 passed, 0 failed",
       "broken.vsc:2: option at=: bad point"},
      {"a parse error wins over a failure", {bad, broken}, 2, "0 passed, 1 failed", "broken.vsc:2"},
      {"a missing file",
       {(dir / "none.vsc").string()},
       2,
       "0 passed, 0 failed",
       "none.vsc: No such file or directory\n"},
      {"a folder", {dir.string(), good}, 2, "1 passed, 0 failed", ": Is a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out, err;
    RunOptions o = options(out);
    o.quiet = true;
    EXPECT_EQ(runScenarioFiles(c.files, o, out, err), c.status);
    EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
    // An empty part is found in any text, so rows with an empty `err` ask nothing of standard
    // error.
    EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
  }
  std::ostringstream out, err;
  RunOptions o = options(out);
  o.quiet = true;
  runScenarioFiles({bad}, o, out, err);
  // Compares the whole output, to show what quiet leaves: the failing line with its time and the
  // final count, without the lines played before. The time is 0.000 because no line waited.
  EXPECT_EQ(out.str(), "   0.000  " + bad + ":11: expected Notes running, got terminated\n" +
                           "0 passed, 1 failed\n");
}

TEST(RunnerTest, TheExceptionsWindowAlertCountsAsAnAlert) {
  // An application the exceptions window cannot add: its alert is one of the program's alerts.
  const std::string desk =
      "screen 1440x900\n"
      "bundle /Applications/Blank.app id=\"\"\n"
      "bundle /Applications/Broken.app info=bad\n"
      "strings none\n"
      "defaults set applicationRules data '[]'\n"
      "permission accessibility on\n"
      "launch\n"
      "menu choose menu.exceptions\n";
  // The panel's answer stands before the click, because the click is what opens the panel and the
  // answer has to be there by then.
  const std::string addBlank = "panel-answer /Applications/Blank.app\nview-click settings.addApp\n";
  const std::string addBroken =
      "panel-answer /Applications/Broken.app\nview-click settings.addApp\n";
  const std::string alert = "expect alert settings.cannotAddApp buttons=common.okay\n";
  struct Case {
    const char* name;
    std::string script;
    bool passes;
  };
  // `expect rules 0` shows that the refused application was not added all the same. In the fifth
  // row the first alert is dismissed with its button before the second application is tried, which
  // gives two alerts to check; in the last row the alert stays open for a second and does not
  // count again.
  const Case cases[] = {
      {"an empty identifier", addBlank + alert + "expect rules 0\n", true},
      {"an unreadable Info.plist", addBroken + alert + "expect rules 0\n", true},
      {"seen once", addBlank + alert + alert, false},
      {"none before it is shown", "expect no-alert\n" + addBlank + alert, true},
      {"each showing is an alert",
       addBlank + "view-click common.okay\n" + addBroken + alert + alert, true},
      {"still shown is not shown again", addBlank + alert + "wait 1\nexpect no-alert\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = play(desk + c.script);
    EXPECT_EQ(p.passed, c.passes) << p.transcript;
  }
}

TEST(RunnerTest, ControlBytesAreShownEscaped) {
  // A control byte printed raw can cut a line short on a terminal and the next message runs
  // into it. (A NUL is refused where it enters: no line holds one.)
  using namespace std::string_literals;
  // The literal is split after \x01 because a hex escape in C++ takes in every hex digit that
  // follows: "\x01b" would be the single byte 0x1B and not a 0x01 and a b.
  auto p = play(
      "expect log \"a\x01"
      "b\tc\"\n"s);
  EXPECT_FALSE(p.passed);
  // The byte 0x01 is shown as \x01 and the tab as \t, so the message stays readable and on one
  // line.
  EXPECT_NE(p.transcript.find("t.vsc:1: expected log \"a\\x01b\\tc\", got no record\n"),
            std::string::npos)
      << p.transcript;

  const test::TempDir dir;
  // Here the literal needs no split, since `[` is not a hex digit. The bytes are those of a
  // terminal's sequence for clearing the screen, which would wipe the message itself if it were
  // printed raw.
  const auto file = dir.write("control.vsc", "wait 1\na\x1b[2Jb\n"s);
  std::ostringstream out, err;
  EXPECT_EQ(runScenarioFiles({file}, options(out), out, err), 2);
  EXPECT_NE(err.str().find(":2: unknown verb 'a\\x1b[2Jb'\n"), std::string::npos) << err.str();
  // Looks at the whole error stream, as the raw byte must not slip in anywhere beside the escaped
  // form.
  EXPECT_EQ(err.str().find('\x1b'), std::string::npos);
}

TEST(RunnerTest, AMissingKeyboardTapSaysWhy) {
  const std::string desk =
      "screen 1440x900\napp Notes\nwindow n1 Notes\npermission accessibility on\n";
  const std::string keyboardOn = "defaults set keyboardEnabled bool true\n";
  const std::string monitoring = "permission input-monitoring on\n";
  const std::string closeKey =
      "focus n1\nkey cmd+w\nexpect log \"close candidate: source=keyboard\"\n";
  struct Case {
    const char* name;
    std::string script;
    const char* why;  // empty: no word of the keyboard tap
  };
  // The keyboard tap needs both the setting and the permission. The first two rows grant Input
  // Monitoring but leave Cmd-W closing off, the third does the reverse, and each names the part
  // that is lacking. The last two fail over something else, so a word about the keyboard tap would
  // mislead.
  const Case cases[] = {
      {"Cmd-W closing off, taps", desk + monitoring + "launch\nexpect taps both\n",
       "Cmd-W closing is off"},
      {"Cmd-W closing off, a keyboard record", desk + monitoring + "launch\n" + closeKey,
       "Cmd-W closing is off"},
      {"no Input Monitoring", desk + keyboardOn + "launch\nexpect taps keyboard\n",
       "Input Monitoring is not granted"},
      {"a mouse record that did not come", desk + "launch\nexpect log \"quit requested\"\n", ""},
      {"only the mouse tap wanted", desk + "launch\nexpect taps none\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = play(c.script);
    // The expectation fails in each row; what differs is whether the message gives a reason for
    // the missing tap.
    EXPECT_FALSE(p.passed);
    if (*c.why)
      EXPECT_NE(p.transcript.find(c.why), std::string::npos) << p.transcript;
    else
      EXPECT_EQ(p.transcript.find("keyboard tap"), std::string::npos) << p.transcript;
  }
  // With the setting and the permission together the expectation of the first row holds, which
  // shows that nothing else stood in its way.
  EXPECT_TRUE(play(desk + keyboardOn + monitoring + "launch\nexpect taps both\n").passed);
}

TEST(RunnerTest, ClicksInTheProgramsWindowsAreInTheTranscript) {
  const std::string desk = std::string(kDesk) + "menu choose menu.about\n";
  struct Case {
    const char* name;
    std::string line;
    const char* said;  // empty: the line fails and says nothing of a click
  };
  // In the last row the About window is open, while settings.addApp belongs to the exceptions
  // window. The line has to fail, and it must not leave a click in the transcript that never took
  // place.
  const Case cases[] = {
      {"a button", "view-click about.checkForUpdates\n", "view   clicked \"Check for Updates…\""},
      {"a checkbox", "view-toggle about.automaticUpdates\n",
       "view   toggled \"Check for updates automatically\""},
      {"a button that is not there", "view-click settings.addApp\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = play(desk + c.line);
    // A row with text to find must pass and one without must fail, so `said` decides both the
    // result and which search is made.
    EXPECT_EQ(p.passed, *c.said != 0) << p.transcript;
    if (*c.said)
      EXPECT_NE(p.transcript.find(c.said), std::string::npos) << p.transcript;
    else
      EXPECT_EQ(p.transcript.find("view   "), std::string::npos) << p.transcript;
  }
}

TEST(RunnerTest, AFailureQuotesTextAsALineWouldWriteIt) {
  // What a failure shows between quotes can be pasted into the expectation as it stands.
  const std::string text = R"(say "hi" \o/)";
  auto p = play("expect log '" + text + "'\n");
  EXPECT_FALSE(p.passed);
  const std::string before = "t.vsc:1: expected log ", after = ", got no record\n";
  const auto start = p.transcript.find(before), end = p.transcript.find(after);
  // Both marks must be found before the text between them is cut out, as the sums of positions
  // below mean nothing otherwise.
  ASSERT_NE(start, std::string::npos) << p.transcript;
  ASSERT_NE(end, std::string::npos) << p.transcript;
  // Cuts out what stands between the two marks, its quotes included, and lexes it as a scenario
  // line would be. One token with the original text shows that the quoting can be undone.
  const auto lexed =
      language::lex(p.transcript.substr(start + before.size(), end - start - before.size()));
  ASSERT_EQ(lexed.error, std::nullopt) << p.transcript;
  ASSERT_EQ(lexed.tokens.size(), 1u) << p.transcript;
  EXPECT_EQ(lexed.tokens[0].text, text);
}

TEST(RunnerTest, TheListOrderComesFromTheScenarioNotTheRunner) {
  // Estonian sorts z right after s: "ZeroTier" moves between "Swish" and "v2rayN".
  const std::string desk =
      "defaults set applicationRules data '[{\"match\":\"applicationName\",\"value\":\"v2rayN\"},"
      "{\"match\":\"applicationName\",\"value\":\"ZeroTier\"},"
      "{\"match\":\"applicationName\",\"value\":\"Swish\"}]'\n";
  const std::string show = "permission accessibility on\nlaunch\nmenu choose menu.exceptions\n";
  const std::string english = "expect list \"Swish\" \"v2rayN\" \"ZeroTier\"\n";
  const std::string estonian = "expect list \"Swish\" \"ZeroTier\" \"v2rayN\"\n";
  struct Case {
    const char* name;
    std::string script;
    // The locale handed to the run as that of the person at the shell. Without one the run must
    // not fall back on the environment of this process.
    std::optional<host::LocaleEnvironment> person;  // the shell's
  };
  // The process itself runs under et_EE, yet the first row expects the English order. An
  // AppleLocale among the defaults comes before the locale handed in: in the last row en_US there
  // wins over et_EE.
  const Case cases[] = {
      {"the runner's environment is not the scenario's", desk + show + english, std::nullopt},
      {"the scenario's AppleLocale",
       desk + "defaults set AppleLocale string et_EE\n" + show + estonian, std::nullopt},
      {"the shell's person", desk + show + estonian,
       host::LocaleEnvironment{"", "", "et_EE.UTF-8", ""}},
      {"the person's own setting first",
       desk + "defaults set AppleLocale string en_US\n" + show + english,
       host::LocaleEnvironment{"et_EE.UTF-8", "", "", ""}},
  };
  // The value is copied at once, because setenv may invalidate the pointer getenv gave. Afterwards
  // `saved` serves only to tell a variable that was not set from an empty one.
  const char* saved = std::getenv("LC_ALL");
  std::string previous = saved ? saved : "";
  ::setenv("LC_ALL", "et_EE.UTF-8", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parseScenario("t.vsc", c.script);
    ASSERT_TRUE(std::holds_alternative<Scenario>(parsed));
    std::ostringstream out;
    RunOptions o = options(out);
    o.locale = c.person;
    EXPECT_TRUE(playScenario(std::get<Scenario>(parsed), o)) << out.str();
  }
  // A variable that was not set is removed again and not left empty, as other code in this process
  // could tell the two apart.
  if (saved)
    ::setenv("LC_ALL", previous.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
}

TEST(RunnerTest, TranscriptsShowTheSimulatedPathsNotTheSandbox) {
  // The sandbox's name is new on every run; a transcript that showed it would differ each time.
  auto p = play(
      "screen 1440x900\nbundle /Applications/Tool.app id=com.example.Tool\n"
      "permission accessibility on\nlaunch\nmenu choose menu.exceptions\n"
      "panel-answer /Applications/Tool.app\nview-click settings.addApp\n");
  EXPECT_TRUE(p.passed);
  // The blank before the path and the newline after it matter: with the sandbox's folder in front
  // of /Applications the text would not be found.
  EXPECT_NE(p.transcript.find(" chose /Applications/Tool.app\n"), std::string::npos)
      << p.transcript;
  // The program's own bundle is where the simulated Mac has it, not the build folder.
  auto relaunch = play("launch\npermission accessibility on\nwait 1\nexpect relaunched\n");
  EXPECT_TRUE(relaunch.passed);
  EXPECT_NE(
      relaunch.transcript.find("vespane asks to open /Applications/Vespane.app as a new instance"),
      std::string::npos)
      << relaunch.transcript;
}

TEST(RunnerTest, EachScenarioRemovesItsSandbox) {
  // A new folder that nothing else writes to, so whatever is still in it after the run was left
  // there by the run.
  const test::TempDir tmp;
  const char* saved = std::getenv("TMPDIR");
  std::string previous = saved ? saved : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  EXPECT_TRUE(play("bundle /Applications/X.app id=com.example.X\n"
                   "panel-answer /Applications/X.app\n")
                  .passed);
  // play has returned by now, so the run and what belonged to it have ended. Looking any earlier
  // would find a sandbox still in use.
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
  if (saved)
    ::setenv("TMPDIR", previous.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

TEST(RunnerTest, APidInUseFailsTheScenarioInsteadOfCrashing) {
  // A second live process with the same pid cannot exist: the line fails, the run goes on.
  struct Case {
    const char* name;
    const char* script;
    const char* failure;
  };
  const Case cases[] = {
      {"two applications", "screen 1440x900\napp A pid=600\napp B pid=600\n",
       "t.vsc:3: cannot launch B: pid 600 is in use by a running application"},
      {"the program's pid", "screen 1440x900\napp A pid=100\nlaunch\n",
       "t.vsc:3: cannot launch the program: pid 100 is in use by a running application"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = play(c.script);
    EXPECT_FALSE(p.passed);
    EXPECT_NE(p.transcript.find(c.failure), std::string::npos) << p.transcript;
  }
  // A pid is free again once its process has ended.
  EXPECT_TRUE(
      play("screen 1440x900\napp A pid=600\nquit A\napp B pid=600\nexpect running B\n").passed);
}

TEST(RunnerTest, WhatTheWorldCannotDoFailsTheScenarioWithItsLine) {
  // Each of these lines fails with its reason: it neither ends the process nor passes.
  const std::string desk = "screen 1440x900\napp A\nwindow w A\n";
  const std::string ended = desk + "quit A\n";
  const std::string closed = desk + "close w\n";
  struct Case {
    const char* name;
    std::string script;
    const char* failure;  // empty: the scenario passes
  };
  const Case cases[] = {
      {"a window for an application that has ended", "screen 1440x900\napp A\nquit A\nwindow v A\n",
       "t.vsc:4: cannot open v: the application has ended"},
      {"focus a closed window", closed + "focus w\n",
       "t.vsc:5: cannot focus w: the window has closed"},
      {"close a closed window", closed + "close w\n",
       "t.vsc:5: cannot close w: the window has closed"},
      {"minimize a closed window", closed + "minimize w\n",
       "t.vsc:5: cannot minimize w: the window has closed"},
      {"unminimize a closed window", closed + "unminimize w\n",
       "t.vsc:5: cannot unminimize w: the window has closed"},
      {"move a closed window", closed + "move w space=1\n",
       "t.vsc:5: cannot move w: the window has closed"},
      {"spoil a closed window's entry", closed + "window-field w kCGWindowNumber missing\n",
       "t.vsc:5: cannot spoil the window-list entry of w: the window has closed"},
      {"a window closed with its application", ended + "focus w\n",
       "t.vsc:5: cannot focus w: the window has closed"},
      {"activate an application that has ended", ended + "activate A\n",
       "t.vsc:5: cannot activate A: the application has ended"},
      {"hide an application that has ended", ended + "hide A\n",
       "t.vsc:5: cannot hide A: the application has ended"},
      {"unhide an application that has ended", ended + "unhide A\n",
       "t.vsc:5: cannot unhide A: the application has ended"},
      {"quit an application that has ended", ended + "quit A\n",
       "t.vsc:5: cannot quit A: the application has ended"},
      {"change an application that has ended", ended + "app-set A quit=refuse\n",
       "t.vsc:5: cannot change A: the application has ended"},
      {"a program window that is not open", desk + "launch\nfocus about\n",
       "t.vsc:5: cannot focus about: about is not open"},
      {"a Space that has gone", desk + "window f A fullscreen\nclose f\nspace 2\n",
       "t.vsc:6: cannot show that Space: Space 2 has gone"},
      {"launch while the program runs", desk + "launch\nlaunch pid=200\n",
       "t.vsc:5: cannot launch the program: it is running"},
      // Near misses: the same lines on things that are there.
      {"focus, minimize and close an open window",
       desk + "focus w\nminimize w\nunminimize w\nclose w\nexpect windows A 0\n", ""},
      {"activate, hide and quit a running application",
       desk + "activate A\nhide A\nunhide A\napp-set A quit=refuse\nquit A\nexpect terminated A\n",
       ""},
      {"launch again once the program has ended",
       desk + "launch\nquit vespane\nlaunch\nexpect running vespane\n", ""},
      {"a pid reused after its process ended",
       "app A pid=600\nquit A\napp B pid=600\nwindow v B\nexpect windows B 1\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = play(c.script);
    // The near misses have no failure text and must pass. They show that the refusals above come
    // from the state of the world and not from the lines themselves.
    if (std::string(c.failure).empty()) {
      EXPECT_TRUE(p.passed) << p.transcript;
      continue;
    }
    EXPECT_FALSE(p.passed);
    EXPECT_NE(p.transcript.find(c.failure), std::string::npos) << p.transcript;
  }
}

TEST(RunnerTest, AFileTheWorldRefusesFailsAndTheNextFilePlays) {
  const test::TempDir dir;
  const auto refused = dir.write("refused.vsc", "screen 1440x900\napp A\nquit A\nwindow w A\n");
  const auto good =
      dir.write("good.vsc", "screen 1440x900\napp A\nwindow w A\nexpect windows A 1\n");
  std::ostringstream out, err;
  RunOptions o = options(out);
  o.quiet = true;
  // The status is 1 and not 2: the refused file parses without error and fails only when it is
  // played. The second file makes A and w again, so nothing of the first run may be left over.
  EXPECT_EQ(runScenarioFiles({refused, good}, o, out, err), 1);
  EXPECT_EQ(out.str(), "   0.000  " + refused + ":4: cannot open w: the application has ended\n" +
                           "1 passed, 1 failed\n");
}

}  // namespace
}  // namespace vespane::scenario

namespace vespane::scenario {
namespace {

// Takes no script: what is played comes with playDemo, and the test looks only at its result and
// its closing words.
TEST(RunnerTest, TellsItsWholeStoryInVirtualTime) {
  std::ostringstream out;
  EXPECT_TRUE(playDemo(options(out))) << out.str();
  EXPECT_NE(out.str().find("That is all."), std::string::npos);  // it did not stop early
}

}  // namespace
}  // namespace vespane::scenario
