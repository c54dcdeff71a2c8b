// A run that goes on: what it keeps of its past, and the names it prints.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "desktop/Desktop.hpp"
#include "desktop/World.hpp"
#include "host/MemoryLogSink.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"

namespace vespane::scenario {
namespace {

// One runner fed line by line, as the shell feeds it.
struct LongRun {
  std::ostringstream out;
  Runner runner{[this] {
    RunOptions o;
    o.out = &out;
    o.resources = VESPANE_BUNDLE_DIR;
    return o;
  }()};
  Parser parser{"t.vsc"};
  int line = 0;

  // Plays each line; the first failure, or empty.
  std::string play(const std::string& text) {
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) {
      auto parsed = parser.parseLine(l, ++line);
      if (parsed.error) return parsed.error->text();
      if (!parsed.command) continue;
      if (auto failure = runner.play(*parsed.command)) return failure->text;
    }
    return {};
  }

  // What the world still holds: happenings, log records, processes, windows.
  std::size_t kept() {
    auto& d = runner.desktop();
    return d.journal().happenings().size() + d.log().count() + d.processes().processCount() +
           d.windows().windowCount();
  }
};

std::string quitLog(int pid) {
  return "quit requested: source=redButton kind=standard pid=" + std::to_string(pid) +
         " accepted=true";
}

// An application whose last window's red button is clicked, so the program quits it; with
// `checked`, its log record is checked.
std::string round(int i, bool checked) {
  const std::string n = std::to_string(i);
  std::string lines = "app a" + n + "\nwindow w" + n + " a" + n + "\nclick w" + n + ".close\n";
  if (checked) lines += "expect log \"" + quitLog(501 + i) + "\"\n";
  return lines;
}

TEST(LongRunTest, KeepsWhatItCanStillCheckAndLetsGoOfTheRest) {
  // A happening or log record that has been printed and can no longer be checked is let go, so
  // a long run stays within bounds.
  LongRun run;
  // Without Accessibility, switching monitoring on shows an alert and opens System Settings:
  // happenings that stay unchecked through the run.
  ASSERT_EQ(run.play("screen 1440x900\nlaunch\nalert-answer 1\nmenu choose menu.enable\n"
                     "permission accessibility on\nwait 2\n"),
            "");
  for (int i = 0; i < 10; ++i) ASSERT_EQ(run.play(round(i, true)), "") << run.out.str();
  const std::size_t afterTen = run.kept();
  for (int i = 10; i < 100; ++i) ASSERT_EQ(run.play(round(i, true)), "") << run.out.str();
  EXPECT_EQ(run.kept(), afterTen);
  // What has not been checked yet is all still there to check.
  for (int i = 100; i < 103; ++i) ASSERT_EQ(run.play(round(i, false)), "");
  EXPECT_EQ(run.play("expect alert accessibility.title\n"
                     "expect opened-url "
                     "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"
                     "\nexpect no-alert\n"),
            "");
  EXPECT_EQ(run.play("expect no-log\n"),
            "expected no log record, got \"" + quitLog(601) + "\" and 2 more");
  EXPECT_EQ(run.play("expect no-log\n"), "");
}

TEST(LongRunTest, AHandleGivenAgainNamesOnlyTheNewObject) {
  // Two readers on one run, as two files of a shell: the second makes "A" again. The first A's
  // window closes a second later, after its name has moved on.
  LongRun run;
  ASSERT_EQ(run.play("screen 1440x900\napp A on-close=close close-delay=1\nwindow w A\n"
                     "click w.close\n"),
            "");
  run.parser = Parser("t.vsc");
  ASSERT_EQ(run.play("app A\nwindow v A\nwait 1\nclose v\nquit A\n"), "");
  const std::string t = run.out.str();
  EXPECT_NE(t.find("the application of pid 501 closed w"), std::string::npos) << t;
  EXPECT_NE(t.find("A closed v"), std::string::npos) << t;
  EXPECT_NE(t.find("quit   A ended"), std::string::npos) << t;
  EXPECT_EQ(t.find("A closed w"), std::string::npos) << t;
}

}  // namespace
}  // namespace vespane::scenario
