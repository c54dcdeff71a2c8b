#pragma once

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ProgramBundle.hpp"
#include "host/Scheduler.hpp"
#include "picture/Scene.hpp"
#include "platform/Failure.hpp"
#include "platform/Geometry.hpp"
#include "scenario/Command.hpp"

namespace vespane {
class UserDefaults;
}

namespace vespane::desktop {
class Desktop;
}

namespace vespane::scenario {

class Session;

struct RunOptions {
  host::Scheduler::Mode mode = host::Scheduler::Mode::virtualTime;
  bool quiet = false;           // print failed expectations only
  std::ostream* out = nullptr;  // the transcript; standard output when null
  // The program's defaults; null keeps them in memory for the life of the runner (across
  // launches of the program).
  UserDefaults* defaults = nullptr;
  // The program's resource folder (Vespane.app); empty finds it next to the executable.
  std::string resources;
  // The person's locale, for the shell: the program then picks its language and orders its
  // lists as it would on their machine. Absent, the program speaks English and orders as the
  // scenario's own "AppleLocale" says (else as `en`), so a scenario plays the same for whoever
  // runs it.
  std::optional<host::LocaleEnvironment> locale;
  // Where pictures go: the ones `picture` lines ask for and, with picturesEachAction, one after
  // each menu, view, click and key line (named after the scenario file and the line). Empty:
  // `picture` lines write beside their scenario file.
  std::string pictures;
  bool picturesEachAction = false;
  // Set from another thread when the run is to end (a signal): the scenario stops before its
  // next line, and its runner goes as usual, with its sandbox.
  const std::atomic<bool>* stop = nullptr;
};

// Plays scenario commands on one simulated desktop with the program in it. After each command
// every piece of work due at the current time has run, and what happened is in the transcript.
class Runner {
 public:
  explicit Runner(RunOptions options = {});
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Plays one command; gives back the failure of an expectation (or of an action a person could
  // not do), already printed in the transcript, if any.
  Outcome play(const Command& command);
  // Prints a line of plain words between the transcript lines (the demo's story).
  void narrate(const std::string& text);
  // The scenario's own folder of simulated files; empty while none was made. Removed when the
  // runner goes.
  const std::string& sandboxFolder() const;
  // Writes a picture of the simulated Mac as it is now to `path` (.png or .svg), making its
  // folders; the failure, if any.
  Outcome picture(const std::string& path);
  // Runs what is due now and prints what happened since the last call (the shell, between
  // commands).
  void pump();
  // Prints what happened since the last print, while a line still runs (a long wait).
  void printNew();

  desktop::Desktop& desktop();

  // For a person acting on a picture of the world: what to draw, and the scenario words for
  // what they aimed at, so that what they do can be played and kept as scenario lines.
  // What is in view for the moment (the open menu, the last alert), as the last line left it.
  picture::Scene scene();
  // `W.PART` when a click at the point lands on the close, minimize or zoom button or the title
  // of a window the scenario has a handle for (the program's windows included), and the point
  // the world aims at for that part lands on the same element; else none.
  std::optional<std::string> partAt(Point p);
  // The catalogue key of a text the program shows now; empty when no key gives that text.
  std::string keyOf(const std::string& shown) const;
  // The key of the status menu's row at that place (from 0, separators counted) as the open
  // menu shows it; empty when none.
  std::string menuRowKey(int index);
  // The scenario's handle of a window of the world; empty when it has none.
  std::string windowHandle(std::uint32_t window) const;
  // The scenario's handle of an application of the world; empty when it has none.
  std::string appHandle(std::uint64_t app) const;
  // The keys of the open menu's rows, in order, separators left out; empty when none is open.
  std::vector<std::string> menuRowKeys();
  // The program window's reserved handle ("exceptions", "about"); empty for another window.
  std::string programWindowName(std::uint32_t window) const;
  // The reserved handle of the program's key window; empty when none.
  std::string keyProgramWindowName() const;
  // The open menu or the last alert goes out of view, as a click elsewhere puts it away.
  void dismissMoment();
  // The pointer is drawn at `p` from now on: a person's click on a menu row or a button is
  // played as a line that names it, not the point, yet the pointer went there.
  void pointTo(Point p);
  // Shows the open panel the exceptions window's Add button runs, as a person would see it
  // before picking: the application bundles in the simulated /Applications. In view until the
  // next line or dismissMoment.
  void showOpenPanel();

 private:
  std::unique_ptr<Session> session_;
};

// Plays a whole scenario on a fresh runner; false when an expectation failed (the rest of the
// scenario is then not played).
bool playScenario(const Scenario& scenario, RunOptions options);

// The largest scenario file read: far above any written by hand or generated for a long run.
inline constexpr std::size_t kMaxScenarioBytes = 64u << 20;

class Parser;

// Reads and checks a whole scenario file with `parser`, adding its commands to `commands`. Gives
// back what to tell the person, one line each, empty when every line was read: `FILE: reason`
// when it cannot be read or is not text at all (a NUL byte, as in a program or random bytes), else
// `FILE:LINE: message` for each bad line, the first 20 of them, then how many more.
std::vector<std::string> readScenarioFile(const std::string& file, Parser& parser,
                                          std::vector<Command>& commands);

// Reads every file, then plays each that could be read and parsed on its own desktop; prints the
// transcripts and a summary line "N passed, M failed" (with ", K not played" when files could not
// be read or were not reached). Returns 2 when a file could not be read
// (`FILE: reason` on `err`) or parsed (each bad line as `FILE:LINE: message`), else 1 when an
// expectation failed, else 0.
int runScenarioFiles(const std::vector<std::string>& files, RunOptions options, std::ostream& out,
                     std::ostream& err);

}  // namespace vespane::scenario
