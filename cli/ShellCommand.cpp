#include "cli/ShellCommand.hpp"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <variant>
#include <vector>

#include "cli/Interrupts.hpp"
#include "cli/LineInput.hpp"
#include "desktop/Desktop.hpp"
#include "desktop/appkit/AppKitWorld.hpp"
#include "host/FileContent.hpp"
#include "host/FileDefaults.hpp"
#include "language/Printable.hpp"
#include "live/LiveWindow.hpp"
#include "monitor/CloseMonitor.hpp"
#include "scenario/Completion.hpp"
#include "scenario/Lexer.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Recorder.hpp"
#include "scenario/Runner.hpp"
#include "vespane/BuildInfo.hpp"

namespace vespane {

namespace {

// The transcript as it is written: each flushed piece goes out at once, above the prompt.
class LiveOutput : public std::streambuf {
 public:
  explicit LiveOutput(LineInput& input) : input_(input) {}

 protected:
  int overflow(int ch) override {
    if (ch != traits_type::eof()) pending_ += static_cast<char>(ch);
    return ch;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int sync() override {
    if (!pending_.empty()) input_.printAbovePrompt(pending_);
    pending_.clear();
    return 0;
  }

 private:
  LineInput& input_;
  std::string pending_;
};

constexpr const char* kGreeting =
    "Vespane shell: a simulated Mac in real time. Type `help` for the commands; end of input "
    "(Ctrl-D) quits.\n";
// Ends the greeting: what can be pasted as it stands, one command a line.
constexpr const char* kToBegin =
    "To begin, type or paste:\n"
    "screen 1440x900\n"
    "app Notes\n"
    "window n1 Notes\n"
    "permission accessibility on\n"
    "launch\n"
    "click n1.close\n";

// Reads and checks a whole file before anything of it is played.
bool readFile(const std::string& file, scenario::Parser& parser,
              std::vector<scenario::Command>& commands) {
  const auto errors = scenario::readScenarioFile(file, parser, commands);
  for (const auto& error : errors) std::cerr << error << "\n";
  return errors.empty();
}

// Typed text is UTF-8, as scenario files are: libedit decodes keys by the locale's character
// type, which stays "C" (ASCII only) unless set. A locale that is not UTF-8 gets C.UTF-8 for it.
void useUtf8Typing() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (!codeset || std::string_view(codeset) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

int runShellCommand(const ShellOptions& shell) {
  const auto& file = shell.file;
  const auto& defaultsPath = shell.defaults;
  const bool memory = shell.memory;
  useUtf8Typing();
  // A window that cannot be shown is refused before a line plays: nothing of FILE has then
  // changed the defaults or been recorded.
  if (shell.window) {
    if (auto failure = live::LiveWindow::connect()) {
      std::cerr << "vespane: " << failure->text << "\n";
      return 2;
    }
  }
  scenario::Parser parser("typed");
  std::vector<scenario::Command> setup;
  if (file && !readFile(*file, parser, setup)) return 2;
  parser.setFile("typed");
  parser.letPicturesGoAnywhere();

  // A scenario given to play first acts on defaults of its own unless a file is named: its
  // `defaults set` lines and rule edits must not reach the person's settings.
  std::unique_ptr<host::FileDefaults> defaults;
  if (!memory && (!file || defaultsPath)) {
    defaults = std::make_unique<host::FileDefaults>(
        defaultsPath.value_or(host::FileDefaults::defaultPath(kVespaneBundleIdentifier)),
        std::cerr);
    if (!defaultsPath) defaults->makeFolderWhenMissing();
    // One shell's program per file, and no `vespane rules` edit under it, which its next write
    // of the rules would undo.
    if (auto refusal = defaults->hold()) {
      std::cerr << "vespane: " << language::printable(*refusal) << "\n";
      return 1;
    }
  }

  LineInput input("vespane> ");
  scenario::Runner* shown = nullptr;  // set once the runner is made
  input.setCompleter(
      [&parser, &shown, keys = scenario::catalogueKeys()](const std::string& before) {
        scenario::CompletionContext context{{}, {}, keys, {"help", "exit", "record"}, {}};
        if (shown) context.menuRows = shown->menuRowKeys();
        for (const auto& [handle, kind] : parser.handles())
          (kind == scenario::Parser::HandleKind::app ? context.apps : context.windows)
              .push_back(handle);
        return scenario::completions(before, context);
      });
  LiveOutput live(input);
  std::ostream out(&live);
  scenario::RunOptions options;
  options.mode = host::Scheduler::Mode::realTime;
  options.out = &out;
  options.defaults = defaults.get();
  options.locale = host::LocaleEnvironment::fromProcess();
  // Ctrl-C ends a running command (a long wait) and clears a line being typed; it does not end
  // the shell. A hang-up or SIGTERM ends it the same way, then the shell, through its usual end
  // (the sandbox goes). A resize is handled between keys. Set up before the world starts any
  // thread.
  std::atomic<bool> playing{false};
  host::Scheduler* clock = nullptr;
  Interrupts interrupts({SIGINT, SIGWINCH, SIGHUP, SIGTERM}, [&](int signal) {
    if (signal != SIGWINCH && playing && clock) clock->wakeUp();
  });
  // A `windowlist load` of a FIFO without a writer waits no longer than the command would.
  host::FileContent::Interruption fifoWaits(interrupts.fd(), [&] {
    interrupts.take(0);
    return interrupts.pending(SIGINT) || interrupts.pending(SIGHUP) || interrupts.pending(SIGTERM);
  });
  int endedBy = 0;
  auto askedToEnd = [&] {
    for (int signal : {SIGHUP, SIGTERM})
      if (interrupts.take(signal)) endedBy = signal;
    return endedBy != 0;
  };
  scenario::Runner runner(options);
  clock = &runner.desktop().scheduler();
  shown = &runner;

  // For scripts, the status tells how the lines went; a person at the keyboard saw each answer.
  const bool scripted = !isatty(0);
  bool failed = false, unparsed = false;
  auto status = [&] { return !scripted ? 0 : unparsed ? 2 : failed ? 1 : 0; };

  scenario::Recorder recorder;
  auto& scheduler = runner.desktop().scheduler();
  auto& kit = runner.desktop().appKit();
  // The starts of the lines running now, outermost first: a click served during a typed wait
  // runs inside it.
  std::vector<Micros> running;
  Micros modalWaited = 0;  // real time spent in modal alerts waiting for the person
  // Every line played goes through here, typed or done in the window, so a recording holds
  // exactly what ran.
  // A recording that cannot be written says why, once, and the session goes on without it.
  const auto recordingSays = [&](const scenario::Outcome& failure) {
    if (!failure) return;
    failed = true;
    out << "error: " << language::printable(failure->text) << "\n" << std::flush;
  };
  const auto play = [&](const scenario::Command& command, std::string_view kept) {
    // The line's work is stamped with its start, as a replay stamps it.
    host::Scheduler::Hold still(scheduler);
    Micros at = scheduler.now();
    // An answer given to a waiting alert goes before the line that opened it, where a replay
    // arranges it: at the start of that line, or after the last line kept within it.
    const bool answering = command.verb == "alert-answer" && kit.waitingAlert();
    if (answering) at = std::max(running.empty() ? recorder.end() : running.back(), recorder.end());
    const std::size_t recordedBefore = recorder.count();
    const Micros modalBefore = modalWaited;
    running.push_back(at);
    playing = true;
    const bool lineFailed = runner.play(command).has_value();
    if (lineFailed) failed = true;
    running.pop_back();
    playing = !running.empty();
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t' || kept.back() == '\r'))
      kept.remove_suffix(1);
    const Micros end = scheduler.now();
    // What the line moved the held clock by (a wait, a slow query), a replay moves it by too;
    // the time an alert waited for the person it does not (there it is answered as it runs).
    scenario::Recorder::Played line{std::string(kept), at,
                                    answering ? 0 : end - at - (modalWaited - modalBefore)};
    line.failed = lineFailed;
    if (command.verb == "wait") {
      // The lines played during the wait are kept at their times; the wait keeps the rest. A
      // wait cut short by Ctrl-C is kept as the time it really waited.
      const Micros from = recorder.count() > recordedBefore ? std::max(at, recorder.end()) : at;
      if (from > at || end - at < command.time(0)) {
        if (end > from)
          recordingSays(
              recorder.played({scenario::Recorder::waitWords(end - from), from, end - from}));
        return;
      }
    }
    // A file named on the line is where this line found it: beside a played FILE, or in the
    // shell's folder.
    if (command.verb == "picture" || command.verb == "windowlist load") {
      std::error_code ec;
      const auto file = std::filesystem::absolute(
          std::filesystem::path(command.file).parent_path() / command.text(0), ec);
      line.verb = command.verb;
      if (!ec) line.file = file.lexically_normal().string();
    }
    recordingSays(recorder.played(std::move(line)));
  };
  const auto startRecording = [&](const std::string& path) {
    if (auto failure = recorder.start(path))
      out << "error: " << language::printable(failure->text) << "\n" << std::flush;
    else
      out << "recording to " << language::printable(path) << "\n" << std::flush;
  };
  int typed = 0;
  std::unique_ptr<live::LiveWindow> window;
  if (shell.window) {
    live::LiveWindow::Options look;
    look.commandKey = shell.commandKey;
    look.displayLost = [&] {
      std::cerr << "vespane: the window's display went away\n" << std::flush;
      std::error_code ignored;
      if (!runner.sandboxFolder().empty())
        std::filesystem::remove_all(runner.sandboxFolder(), ignored);
    };
    window = std::make_unique<live::LiveWindow>(runner, look, [&](const std::string& line) {
      auto result = parser.parseLine(line, ++typed);
      if (result.command) play(*result.command, result.command->source);
    });
  }

  out << kGreeting << "Defaults: "
      << (defaults ? language::printable(defaults->path()) : std::string("in memory")) << "\n"
      << (file ? "" : kToBegin) << std::flush;
  // One typed line (a verb, help, record, exit); false when it asks to leave. While an alert
  // waits for the person, only its answer is played: a line of another kind would run inside
  // the program's modal loop, and a replay could not place it there.
  bool leaving = false;
  const auto typedLine = [&](const std::string& line, bool alertWaits) {
    ++typed;
    std::string_view word = line;
    while (!word.empty() && (word.front() == ' ' || word.front() == '\t')) word.remove_prefix(1);
    while (!word.empty() && (word.back() == ' ' || word.back() == '\t' || word.back() == '\r'))
      word.remove_suffix(1);
    if (word.starts_with("help ")) {
      std::string_view topic = word.substr(5);
      while (!topic.empty() && topic.front() == ' ') topic.remove_prefix(1);
      auto text = scenario::verbHelp(topic);
      out << (text ? *text
                   : "error: no verb '" + language::printable(topic) +
                         "' (type help for the commands)\n")
          << std::flush;
    } else if (word == "help") {
      out << scenario::verbHelp() << "The shell:\n"
          << "  help [VERB|all]   this list, a verb's usage, or every verb's\n"
          << "  record [FILE]     keep this session in FILE as a scenario, from its first line;\n"
          << "                    alone, say where it is kept\n"
          << "  exit              leave (so does the end of input, Ctrl-D)\n"
          << "  Ctrl-C            end a running command (a long wait); at the prompt, drop the\n"
          << "                    line being typed\n"
          << std::flush;
    } else if (word == "exit") {
      leaving = true;
    } else if (word == "record" || word.starts_with("record ") || word.starts_with("record\t")) {
      // Read as every other line: quotes, escapes and a comment.
      const auto lexed = scenario::lex(word);
      if (lexed.error) {
        unparsed = true;
        out << "error: " << language::printable(lexed.error->text) << "\n";
      } else if (lexed.tokens.size() == 1) {
        const auto paths = recorder.paths();
        if (paths.empty()) out << "not recording; record FILE keeps this session in FILE\n";
        for (const auto& path : paths) out << "recording to " << language::printable(path) << "\n";
      } else if (lexed.tokens.size() > 2 || lexed.tokens[1].key) {
        unparsed = true;
        out << "error: record takes one file (usage: record FILE)\n";
      } else {
        startRecording(lexed.tokens[1].text);
      }
      out << std::flush;
    } else {
      auto result = parser.parseLine(line, typed);
      if (result.error) {
        unparsed = true;
        out << "error: " << language::printable(result.error->message)
            << " (type help for the commands)\n"
            << std::flush;
      } else if (result.command && alertWaits && result.command->verb != "alert-answer") {
        failed = true;
        out << "error: Vespane's alert waits for an answer: click one of its buttons, press "
               "Return or Escape, or type alert-answer N|escape\n"
            << std::flush;
      } else if (result.command && alertWaits &&
                 !std::holds_alternative<std::int64_t>(result.command->args[0]) &&
                 !kit.waitingAlert()->cancel) {
        out << "error: the alert has no Cancel button for Escape to press: it stays up\n"
            << std::flush;
      } else if (result.command) {
        play(*result.command, result.command->source);
        if (interrupts.take(SIGINT)) out << "interrupted\n" << std::flush;
      }
    }
    if (askedToEnd()) leaving = true;
    return !leaving;
  };

  if (window) {
    // A typed wait serves the window: what the world does shows as it happens, and what the
    // person does there plays when they do it.
    scheduler.setIdle([&](Micros until) {
      const Micros left = until - scheduler.now();
      const int ms = static_cast<int>(std::clamp<Micros>(left / 1000, 0, 20));
      if (!window || window->closed()) {
        poll(nullptr, 0, ms);
        return;
      }
      window->poll(nullptr, 0, ms);
      runner.printNew();
      if (!kit.waitingAlert()) window->setHint({});
      window->refresh();
    });
    // A modal alert waits for the person, the world's time going on meanwhile.
    kit.letPersonAnswer([&]() -> bool {
      if (!window || window->closed() || leaving || input.ended() || window->open()) {
        if (window) window->setHint({});
        return false;
      }
      window->setHint(
          "Vespane's alert waits for an answer: click a button, press Return (its first) or "
          "Escape (Cancel), or type alert-answer N|escape");
      const int holds = scheduler.letRun();
      const Micros before = scheduler.now();
      int timeout = 50;
      if (auto next = scheduler.nextDeadline())
        timeout = static_cast<int>(std::clamp<Micros>((*next - before + 999) / 1000, 0, 50));
      const bool prompted = running.empty();
      if (!prompted) input.showPrompt();
      pollfd fds[2] = {{input.fd(), POLLIN, 0}, {interrupts.fd(), POLLIN, 0}};
      const int ready = window->poll(fds, 2, timeout);
      if (interrupts.take(SIGINT)) input.clearLine();
      if (ready > 0 && fds[0].revents) input.readAvailable();
      if (!prompted) input.hidePrompt();
      while (!leaving) {
        auto line = input.nextLine();
        if (!line) break;
        input.hidePrompt();
        typedLine(*line, true);
        if (prompted) input.showPrompt();
      }
      if (askedToEnd()) leaving = true;
      scheduler.runDue();
      runner.printNew();
      window->refresh();
      scheduler.keepHolding(holds);
      modalWaited += scheduler.now() - before;
      return true;
    });
  }
  for (const auto& command : setup) {
    play(command, command.source);
    if (askedToEnd()) break;
  }
  if (file) {
    // What the file left to try: the menu, and a close button of a window it made.
    out << "Played " << language::printable(*file) << " (" << setup.size()
        << (setup.size() == 1 ? " line" : " lines") << "). To go on, try:\nmenu\n";
    for (const auto& [handle, kind] : parser.handles()) {
      if (kind != scenario::Parser::HandleKind::window) continue;
      out << "click " << handle << ".close\n";
      break;
    }
    out << std::flush;
  }
  if (shell.record) startRecording(*shell.record);
  // Opened once the set-up has played, unless an alert of the set-up opened it to wait there.
  if (window && !endedBy) {
    if (auto failure = window->open()) {
      std::cerr << "vespane: " << failure->text << "\n";
      scheduler.setIdle({});
      kit.letPersonAnswer({});
      return 2;
    }
  }
  if (!endedBy) input.showPrompt();

  while (!input.ended() && !leaving && !endedBy) {
    while (auto line = input.nextLine()) {
      input.hidePrompt();
      if (!typedLine(*line, false)) break;
      input.showPrompt();
    }
    if (leaving) break;
    if (input.ended()) break;
    // Asleep until a key, a signal or the next timer of the world; nothing wakes it otherwise.
    int timeout = -1;
    if (auto next = scheduler.nextDeadline()) {
      Micros wait = *next - scheduler.now();
      timeout = wait <= 0 ? 0 : static_cast<int>((wait + 999) / 1000);
    }
    pollfd fds[2] = {{input.fd(), POLLIN, 0}, {interrupts.fd(), POLLIN, 0}};
    int ready = window ? window->poll(fds, 2, timeout) : poll(fds, 2, timeout);
    if (ready < 0 && errno != EINTR) break;
    // Keys and a Ctrl-C found ready together. A terminal drops the keys typed before a Ctrl-C
    // from its input, so the keys still there came after it: the line is dropped first. From a
    // pipe the keys came first (a busy shell sees both at once): they are read first.
    const bool interrupted = interrupts.take(SIGINT);
    if (interrupted && input.interactive()) input.clearLine();
    if (ready > 0 && fds[0].revents) input.readAvailable();
    if (interrupted && !input.interactive()) input.clearLine();
    if (interrupts.take(SIGWINCH)) input.resize();
    if (askedToEnd()) break;
    runner.pump();
    if (window) {
      // Closing the window leaves the shell as it was without one.
      if (window->closed()) {
        scheduler.setIdle({});
        kit.letPersonAnswer({});
        window.reset();
      } else {
        window->setHint({});  // no alert waits between lines
        window->refresh();
      }
    }
  }
  input.hidePrompt();
  scheduler.setIdle({});
  kit.letPersonAnswer({});
  if (endedBy) return 128 + endedBy;
  recordingSays(recorder.finish(scheduler.now()));
  return status();
}

}  // namespace vespane
