#include "cli/Shell.hpp"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <variant>

#include "desktop/Desktop.hpp"
#include "desktop/appkit/AppKitWorld.hpp"
#include "language/Lexer.hpp"
#include "language/LineWriter.hpp"
#include "language/Printable.hpp"
#include "scenario/Completion.hpp"
#include "vespane/BuildInfo.hpp"

namespace vespane {

namespace {

using language::printable;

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

// Typed text is UTF-8, as scenario files are: libedit decodes keys by the locale's character
// type, which stays "C" (ASCII only) unless set. A locale that is not UTF-8 gets C.UTF-8 for it.
void useUtf8Typing() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (!codeset || std::string_view(codeset) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The built-in a typed line (without its outer blanks) is, if any.
const Shell::BuiltIn* builtInOf(std::string_view line) {
  for (const auto& b : Shell::builtIns()) {
    if (b.word.empty() || !line.starts_with(b.word)) continue;
    if (line.size() == b.word.size()) return &b;
    if (b.takesRest && isBlank(line[b.word.size()])) return &b;
  }
  return nullptr;
}

// The shell's rows of `help`: each usage, then what it does, its lines under the first.
std::string builtInHelp() {
  constexpr std::size_t kUsageWidth = 18;
  const std::string under(2 + kUsageWidth, ' ');
  std::string out = "The shell:\n";
  for (const auto& b : Shell::builtIns()) {
    std::string usage(b.usage);
    usage.resize(std::max(usage.size() + 1, kUsageWidth), ' ');
    out += "  " + usage;
    std::string_view help = b.help;
    for (auto end = help.find('\n'); end != std::string_view::npos; end = help.find('\n')) {
      out.append(help.substr(0, end)).append("\n").append(under);
      help.remove_prefix(end + 1);
    }
    out.append(help).append("\n");
  }
  return out;
}

}  // namespace

const std::vector<Shell::BuiltIn>& Shell::builtIns() {
  static const std::vector<BuiltIn> table = {
      {"help", "help [VERB|all]", "this list, a verb's usage, or every verb's", &Shell::help, true},
      {"record", "record [FILE]",
       "keep this session in FILE as a scenario, from its first line;\nalone, say where it is "
       "kept",
       &Shell::record, true},
      {"exit", "exit", "leave (so does the end of input, Ctrl-D)", &Shell::exit, false},
      {"", "Ctrl-C",
       "end a running command (a long wait); at the prompt, drop the\nline being typed"},
  };
  return table;
}

Shell::Shell(const ShellOptions& options) : options_(options) {}

Shell::~Shell() = default;

int Shell::run() {
  useUtf8Typing();
  // A window that cannot be shown is refused before a line plays: nothing of FILE has then
  // changed the defaults or been recorded.
  if (options_.window) {
    if (auto failure = live::LiveWindow::connect()) {
      std::cerr << "vespane: " << failure->text << "\n";
      return 2;
    }
  }
  if (!readSetup()) return 2;
  if (auto refused = holdDefaults()) return *refused;
  start();
  if (options_.window) openWindow();
  greet();
  if (window_) serveWindowWhileWaiting();
  playSetup();
  if (options_.record) startRecording(*options_.record);
  auto& scheduler = runner_->desktop().scheduler();
  auto& kit = runner_->desktop().appKit();
  // Opened once the set-up has played, unless an alert of the set-up opened it to wait there.
  if (window_ && !endedBy_) {
    if (auto failure = window_->open()) {
      std::cerr << "vespane: " << failure->text << "\n";
      scheduler.setIdle({});
      kit.letPersonAnswer({});
      return 2;
    }
  }
  if (!endedBy_) input_->showPrompt();
  loop();
  input_->hidePrompt();
  scheduler.setIdle({});
  kit.letPersonAnswer({});
  if (endedBy_) return 128 + endedBy_;
  recordingSays(recorder_.finish(scheduler.now()));
  return status();
}

// Reads and checks a whole file before anything of it is played.
bool Shell::readSetup() {
  if (options_.file) {
    const auto errors = scenario::readScenarioFile(*options_.file, parser_, setup_);
    for (const auto& error : errors) std::cerr << error << "\n";
    if (!errors.empty()) return false;
  }
  parser_.setFile("typed");
  parser_.letPicturesGoAnywhere();
  return true;
}

std::optional<int> Shell::holdDefaults() {
  // A scenario given to play first acts on defaults of its own unless a file is named: its
  // `defaults set` lines and rule edits must not reach the person's settings.
  const auto& path = options_.defaults;
  if (options_.memory || (options_.file && !path)) return std::nullopt;
  defaults_ = std::make_unique<host::FileDefaults>(
      path.value_or(host::FileDefaults::defaultPath(kVespaneBundleIdentifier)), std::cerr);
  if (!path) defaults_->makeFolderWhenMissing();
  // One shell's program per file, and no `vespane rules` edit under it, which its next write of
  // the rules would undo.
  if (auto refusal = defaults_->hold()) {
    std::cerr << "vespane: " << printable(*refusal) << "\n";
    return 1;
  }
  return std::nullopt;
}

void Shell::start() {
  input_ = std::make_unique<LineInput>("vespane> ");
  input_->setCompleter([this, keys = scenario::catalogueKeys()](const std::string& before) {
    scenario::CompletionContext context{{}, {}, keys, {}, {}};
    for (const auto& b : builtIns())
      if (!b.word.empty()) context.extraVerbs.emplace_back(b.word);
    if (runner_) context.menuRows = runner_->menuRowKeys();
    for (const auto& [handle, kind] : parser_.handles())
      (kind == scenario::Parser::HandleKind::app ? context.apps : context.windows)
          .push_back(handle);
    return scenario::completions(before, context);
  });
  liveOutput_ = std::make_unique<LiveOutput>(*input_);
  out_ = std::make_unique<std::ostream>(liveOutput_.get());
  scenario::RunOptions run;
  run.mode = host::Scheduler::Mode::realTime;
  run.out = out_.get();
  run.defaults = defaults_.get();
  run.locale = host::LocaleEnvironment::fromProcess();
  // Ctrl-C ends a running command (a long wait) and clears a line being typed; it does not end
  // the shell. A hang-up or SIGTERM ends it the same way, then the shell, through its usual end
  // (the sandbox goes). A resize is handled between keys. Set up before the world starts any
  // thread.
  interrupts_ = std::make_unique<Interrupts>(
      std::initializer_list<int>{SIGINT, SIGWINCH, SIGHUP, SIGTERM}, [this](int signal) {
        if (signal != SIGWINCH && playing_ && clock_) clock_->wakeUp();
      });
  // A `windowlist load` of a FIFO without a writer waits no longer than the command would.
  fifoWaits_ = std::make_unique<host::FileContent::Interruption>(interrupts_->fd(), [this] {
    interrupts_->take(0);
    return interrupts_->pending(SIGINT) || interrupts_->pending(SIGHUP) ||
           interrupts_->pending(SIGTERM);
  });
  runner_ = std::make_unique<scenario::Runner>(run);
  clock_ = &runner_->desktop().scheduler();
  scripted_ = !isatty(0);
}

void Shell::openWindow() {
  live::LiveWindow::Options look;
  look.commandKey = options_.commandKey;
  look.displayLost = [this] {
    std::cerr << "vespane: the window's display went away\n" << std::flush;
    std::error_code ignored;
    if (!runner_->sandboxFolder().empty())
      std::filesystem::remove_all(runner_->sandboxFolder(), ignored);
  };
  window_ = std::make_unique<live::LiveWindow>(*runner_, look, [this](const std::string& line) {
    auto result = parser_.parseLine(line, ++typed_);
    if (result.command) play(*result.command, result.command->source);
  });
}

void Shell::greet() {
  *out_ << kGreeting
        << "Defaults: " << (defaults_ ? printable(defaults_->path()) : std::string("in memory"))
        << "\n"
        << (options_.file ? "" : kToBegin) << std::flush;
}

bool Shell::askedToEnd() {
  for (int signal : {SIGHUP, SIGTERM})
    if (interrupts_->take(signal)) endedBy_ = signal;
  return endedBy_ != 0;
}

int Shell::status() const {
  return !scripted_ ? 0 : unparsed_ ? 2 : failed_ ? 1 : 0;
}

// A recording that cannot be written says why, once, and the session goes on without it.
void Shell::recordingSays(const Outcome& failure) {
  if (!failure) return;
  failed_ = true;
  *out_ << "error: " << printable(failure->text) << "\n" << std::flush;
}

void Shell::play(const scenario::Command& command, std::string_view kept) {
  auto& scheduler = runner_->desktop().scheduler();
  auto& kit = runner_->desktop().appKit();
  // The line's work is stamped with its start, as a replay stamps it.
  host::Scheduler::Hold still(scheduler);
  Micros at = scheduler.now();
  // An answer given to a waiting alert goes before the line that opened it, where a replay
  // arranges it: at the start of that line, or after the last line kept within it.
  const bool answering = command.verb == "alert-answer" && kit.waitingAlert();
  if (answering)
    at = std::max(running_.empty() ? recorder_.end() : running_.back(), recorder_.end());
  const std::size_t recordedBefore = recorder_.count();
  const Micros modalBefore = modalWaited_;
  running_.push_back(at);
  playing_ = true;
  const bool lineFailed = runner_->play(command).has_value();
  if (lineFailed) failed_ = true;
  running_.pop_back();
  playing_ = !running_.empty();
  while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t' || kept.back() == '\r'))
    kept.remove_suffix(1);
  const Micros end = scheduler.now();
  // What the line moved the held clock by (a wait, a slow query), a replay moves it by too; the
  // time an alert waited for the person it does not (there it is answered as it runs).
  scenario::Recorder::Played line{std::string(kept), at,
                                  answering ? 0 : end - at - (modalWaited_ - modalBefore)};
  line.failed = lineFailed;
  if (command.verb == "wait") {
    // The lines played during the wait are kept at their times; the wait keeps the rest. A wait
    // cut short by Ctrl-C is kept as the time it really waited.
    const Micros from = recorder_.count() > recordedBefore ? std::max(at, recorder_.end()) : at;
    if (from > at || end - at < command.time(0)) {
      if (end > from)
        recordingSays(recorder_.played(
            {language::LineWriter("wait").time(end - from).line(), from, end - from}));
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
  recordingSays(recorder_.played(std::move(line)));
}

void Shell::startRecording(const std::string& path) {
  if (auto failure = recorder_.start(path))
    *out_ << "error: " << printable(failure->text) << "\n" << std::flush;
  else
    *out_ << "recording to " << printable(path) << "\n" << std::flush;
}

// While an alert waits for the person, only its answer is played: a line of another kind would
// run inside the program's modal loop, and a replay could not place it there.
bool Shell::typedLine(const std::string& line, bool alertWaits) {
  ++typed_;
  std::string_view words = line;
  while (!words.empty() && isBlank(words.front())) words.remove_prefix(1);
  while (!words.empty() && (isBlank(words.back()) || words.back() == '\r')) words.remove_suffix(1);
  if (const BuiltIn* builtIn = builtInOf(words))
    (this->*builtIn->play)(words);
  else
    playTyped(line, alertWaits);
  if (askedToEnd()) leaving_ = true;
  return !leaving_;
}

void Shell::playTyped(const std::string& line, bool alertWaits) {
  auto result = parser_.parseLine(line, typed_);
  if (result.error) {
    unparsed_ = true;
    *out_ << "error: " << printable(result.error->message) << " (type help for the commands)\n"
          << std::flush;
  } else if (result.command && alertWaits && result.command->verb != "alert-answer") {
    failed_ = true;
    *out_ << "error: Vespane's alert waits for an answer: click one of its buttons, press "
             "Return or Escape, or type alert-answer N|escape\n"
          << std::flush;
  } else if (result.command && alertWaits &&
             !std::holds_alternative<std::int64_t>(result.command->args[0]) &&
             !runner_->desktop().appKit().waitingAlert()->cancel) {
    *out_ << "error: the alert has no Cancel button for Escape to press: it stays up\n"
          << std::flush;
  } else if (result.command) {
    play(*result.command, result.command->source);
    if (interrupts_->take(SIGINT)) *out_ << "interrupted\n" << std::flush;
  }
}

void Shell::help(std::string_view line) {
  std::string_view topic = line.substr(std::string_view("help").size());
  while (!topic.empty() && isBlank(topic.front())) topic.remove_prefix(1);
  if (topic.empty()) {
    *out_ << scenario::verbHelp() << builtInHelp() << std::flush;
    return;
  }
  auto text = scenario::verbHelp(topic);
  *out_ << (text ? *text
                 : "error: no verb '" + printable(topic) + "' (type help for the commands)\n")
        << std::flush;
}

void Shell::record(std::string_view line) {
  // Read as every other line: quotes, escapes and a comment.
  const auto lexed = language::lex(line);
  if (lexed.error) {
    unparsed_ = true;
    *out_ << "error: " << printable(lexed.error->text) << "\n";
  } else if (lexed.tokens.size() == 1) {
    const auto paths = recorder_.paths();
    if (paths.empty()) *out_ << "not recording; record FILE keeps this session in FILE\n";
    for (const auto& path : paths) *out_ << "recording to " << printable(path) << "\n";
  } else if (lexed.tokens.size() > 2 || lexed.tokens[1].key) {
    unparsed_ = true;
    *out_ << "error: record takes one file (usage: record FILE)\n";
  } else {
    startRecording(lexed.tokens[1].text);
  }
  *out_ << std::flush;
}

void Shell::exit(std::string_view) {
  leaving_ = true;
}

// A typed wait serves the window: what the world does shows as it happens, and what the person
// does there plays when they do it. A modal alert waits for the person, the world's time going
// on meanwhile.
void Shell::serveWindowWhileWaiting() {
  auto& scheduler = runner_->desktop().scheduler();
  scheduler.setIdle([this, &scheduler](Micros until) {
    const Micros left = until - scheduler.now();
    const int ms = static_cast<int>(std::clamp<Micros>(left / 1000, 0, 20));
    if (!window_ || window_->closed()) {
      poll(nullptr, 0, ms);
      return;
    }
    window_->poll(nullptr, 0, ms);
    runner_->printNew();
    if (!runner_->desktop().appKit().waitingAlert()) window_->setHint({});
    window_->refresh();
  });
  runner_->desktop().appKit().letPersonAnswer([this] { return answerAlertInWindow(); });
}

bool Shell::answerAlertInWindow() {
  auto& scheduler = runner_->desktop().scheduler();
  if (!window_ || window_->closed() || leaving_ || input_->ended() || window_->open()) {
    if (window_) window_->setHint({});
    return false;
  }
  window_->setHint(
      "Vespane's alert waits for an answer: click a button, press Return (its first) or "
      "Escape (Cancel), or type alert-answer N|escape");
  const int holds = scheduler.letRun();
  const Micros before = scheduler.now();
  int timeout = 50;
  if (auto next = scheduler.nextDeadline())
    timeout = static_cast<int>(std::clamp<Micros>((*next - before + 999) / 1000, 0, 50));
  const bool prompted = running_.empty();
  if (!prompted) input_->showPrompt();
  pollfd fds[2] = {{input_->fd(), POLLIN, 0}, {interrupts_->fd(), POLLIN, 0}};
  const int ready = window_->poll(fds, 2, timeout);
  if (interrupts_->take(SIGINT)) input_->clearLine();
  if (ready > 0 && fds[0].revents) input_->readAvailable();
  if (!prompted) input_->hidePrompt();
  while (!leaving_) {
    auto line = input_->nextLine();
    if (!line) break;
    input_->hidePrompt();
    typedLine(*line, true);
    if (prompted) input_->showPrompt();
  }
  if (askedToEnd()) leaving_ = true;
  scheduler.runDue();
  runner_->printNew();
  window_->refresh();
  scheduler.keepHolding(holds);
  modalWaited_ += scheduler.now() - before;
  return true;
}

void Shell::playSetup() {
  for (const auto& command : setup_) {
    play(command, command.source);
    if (askedToEnd()) break;
  }
  if (!options_.file) return;
  // What the file left to try: the menu, and a close button of a window it made.
  *out_ << "Played " << printable(*options_.file) << " (" << setup_.size()
        << (setup_.size() == 1 ? " line" : " lines") << "). To go on, try:\nmenu\n";
  for (const auto& [handle, kind] : parser_.handles()) {
    if (kind != scenario::Parser::HandleKind::window) continue;
    *out_ << "click " << handle << ".close\n";
    break;
  }
  *out_ << std::flush;
}

void Shell::loop() {
  auto& scheduler = runner_->desktop().scheduler();
  auto& kit = runner_->desktop().appKit();
  while (!input_->ended() && !leaving_ && !endedBy_) {
    while (auto line = input_->nextLine()) {
      input_->hidePrompt();
      if (!typedLine(*line, false)) break;
      input_->showPrompt();
    }
    if (leaving_) break;
    if (input_->ended()) break;
    // Asleep until a key, a signal or the next timer of the world; nothing wakes it otherwise.
    int timeout = -1;
    if (auto next = scheduler.nextDeadline()) {
      Micros wait = *next - scheduler.now();
      timeout = wait <= 0 ? 0 : static_cast<int>((wait + 999) / 1000);
    }
    pollfd fds[2] = {{input_->fd(), POLLIN, 0}, {interrupts_->fd(), POLLIN, 0}};
    int ready = window_ ? window_->poll(fds, 2, timeout) : poll(fds, 2, timeout);
    if (ready < 0 && errno != EINTR) break;
    // Keys and a Ctrl-C found ready together. A terminal drops the keys typed before a Ctrl-C
    // from its input, so the keys still there came after it: the line is dropped first. From a
    // pipe the keys came first (a busy shell sees both at once): they are read first.
    const bool interrupted = interrupts_->take(SIGINT);
    if (interrupted && input_->interactive()) input_->clearLine();
    if (ready > 0 && fds[0].revents) input_->readAvailable();
    if (interrupted && !input_->interactive()) input_->clearLine();
    if (interrupts_->take(SIGWINCH)) input_->resize();
    if (askedToEnd()) break;
    runner_->pump();
    if (window_) {
      // Closing the window leaves the shell as it was without one.
      if (window_->closed()) {
        scheduler.setIdle({});
        kit.letPersonAnswer({});
        window_.reset();
      } else {
        window_->setHint({});  // no alert waits between lines
        window_->refresh();
      }
    }
  }
}

}  // namespace vespane
