#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Interrupts.hpp"
#include "cli/LineInput.hpp"
#include "host/FileContent.hpp"
#include "host/FileDefaults.hpp"
#include "live/LiveWindow.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Recorder.hpp"
#include "scenario/Runner.hpp"

namespace vespane {

struct ShellOptions {
  std::optional<std::string> file;      // a scenario played first
  std::optional<std::string> defaults;  // the program's defaults file
  bool memory = false;                  // defaults in memory only
  std::optional<std::string> record;    // the session is written there as a scenario
  bool window = false;                  // the simulated Mac in a window as well
  std::string commandKey = "ctrl";      // besides Super, the window's key for Command
};

// `vespane shell [FILE] [--defaults FILE | --memory] [--record FILE] [--window]`: a simulated
// desktop in real time, set up by a scenario FILE if given, then driven by lines typed one at a
// time (and, with the window, by the mouse and keys there) until the end of input. A typed line is
// one of the shell's built-ins or a line of the scenario language; every line played, typed or done
// in the window, is recorded as it ran.
class Shell {
 public:
  explicit Shell(const ShellOptions& options);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Exit 0 at the end of input (for a script: 1 when a line failed, 2 when one did not parse),
  // 2 when FILE cannot be read or parsed or the window cannot open, 128+N when signal N ended it.
  int run();

  // What the shell reads itself before the scenario language's reader. `help` lists the rows
  // and completion offers their words.
  struct BuiltIn {
    std::string_view word;   // empty for a key, which no line types
    std::string_view usage;  // as help shows it: `record [FILE]`, `Ctrl-C`
    std::string_view help;   // each line after the first is shown under the first
    // Plays the line given its words after the first; with `takesRest` false, a line with more
    // words is read as a scenario line.
    void (Shell::*play)(std::string_view rest) = nullptr;
    bool takesRest = false;
  };
  static const std::vector<BuiltIn>& builtIns();

 private:
  bool readSetup();
  // The exit status when the defaults file cannot be held; none when it can (or none is used).
  std::optional<int> holdDefaults();
  void start();
  void openWindow();
  void greet();
  void serveWindowWhileWaiting();
  bool answerAlertInWindow();
  void playSetup();
  void loop();
  bool askedToEnd();
  int status() const;

  // Every line played goes through here, typed or done in the window, so a recording holds
  // exactly what ran.
  void play(const scenario::Command& command, std::string_view kept);
  void recordingSays(const Outcome& failure);
  void startRecording(const std::string& path);
  // One typed line; false when it asks to leave.
  bool typedLine(const std::string& line, bool alertWaits);
  void playTyped(const std::string& line, bool alertWaits);

  void help(std::string_view topic);
  void record(std::string_view rest);
  void exit(std::string_view rest);

  const ShellOptions& options_;
  scenario::Parser parser_{"typed"};
  std::vector<scenario::Command> setup_;
  std::unique_ptr<host::FileDefaults> defaults_;
  std::unique_ptr<LineInput> input_;
  std::unique_ptr<std::streambuf> liveOutput_;
  std::unique_ptr<std::ostream> out_;
  std::atomic<bool> playing_{false};
  host::Scheduler* clock_ = nullptr;
  std::unique_ptr<Interrupts> interrupts_;
  std::unique_ptr<host::FileContent::Interruption> fifoWaits_;
  int endedBy_ = 0;
  std::unique_ptr<scenario::Runner> runner_;
  // For scripts, the status tells how the lines went; a person at the keyboard saw each answer.
  bool scripted_ = false, failed_ = false, unparsed_ = false;
  scenario::Recorder recorder_;
  // The starts of the lines running now, outermost first: a click served during a typed wait
  // runs inside it.
  std::vector<Micros> running_;
  Micros modalWaited_ = 0;  // real time spent in modal alerts waiting for the person
  int typed_ = 0;
  std::unique_ptr<live::LiveWindow> window_;
  bool leaving_ = false;
};

}  // namespace vespane
