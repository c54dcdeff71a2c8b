#include "cli/ShellCommand.hpp"

#include <poll.h>

#include <atomic>
#include <cerrno>
#include <iostream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <vector>

#include "cli/Interrupts.hpp"
#include "cli/LineInput.hpp"
#include "desktop/Desktop.hpp"
#include "host/FileContent.hpp"
#include "host/FileDefaults.hpp"
#include "monitor/CloseMonitor.hpp"
#include "scenario/Completion.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"
#include "scenario/Values.hpp"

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
    "(Ctrl-D) quits.\n"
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
  auto content = host::FileContent::read(file);
  if (!content.bytes) {
    std::cerr << scenario::printable(file) << ": " << content.error << "\n";
    return false;
  }
  parser.setFile(file);
  if (auto error = scenario::parseLines(parser, *content.bytes, commands)) {
    std::cerr << scenario::printable(error->text()) << "\n";
    return false;
  }
  return true;
}

}  // namespace

int runShellCommand(const std::optional<std::string>& file,
                    const std::optional<std::string>& defaultsPath, bool memory) {
  scenario::Parser parser("typed");
  std::vector<scenario::Command> setup;
  if (file && !readFile(*file, parser, setup)) return 2;
  parser.setFile("typed");
  parser.letPicturesGoAnywhere();

  std::unique_ptr<UserDefaults> defaults;
  if (!memory) {
    defaults = std::make_unique<host::FileDefaults>(
        defaultsPath.value_or(host::FileDefaults::defaultPath(kVespaneBundleIdentifier)),
        std::cerr);
  }

  LineInput input("vespane> ");
  input.setCompleter([&parser, keys = scenario::catalogueKeys()](const std::string& before) {
    scenario::CompletionContext context{{}, {}, keys, {"help", "exit"}};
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
  // the shell. Set up before the world starts any thread.
  std::atomic<bool> playing{false};
  host::Scheduler* clock = nullptr;
  Interrupts interrupts([&] {
    if (playing && clock) clock->wakeUp();
  });
  scenario::Runner runner(options);
  clock = &runner.desktop().scheduler();

  out << kGreeting << std::flush;
  for (const auto& command : setup) runner.play(command);
  input.showPrompt();

  int typed = 0;
  auto& scheduler = runner.desktop().scheduler();
  while (!input.ended()) {
    while (auto line = input.nextLine()) {
      ++typed;
      input.hidePrompt();
      std::string_view word = *line;
      while (!word.empty() && (word.front() == ' ' || word.front() == '\t')) word.remove_prefix(1);
      while (!word.empty() && (word.back() == ' ' || word.back() == '\t' || word.back() == '\r'))
        word.remove_suffix(1);
      if (word.rfind("help ", 0) == 0) {
        std::string_view topic = word.substr(5);
        while (!topic.empty() && topic.front() == ' ') topic.remove_prefix(1);
        auto text = scenario::verbHelp(topic);
        out << (text ? *text
                     : "error: no verb '" + scenario::printable(topic) +
                           "' (type help for the commands)\n")
            << std::flush;
      } else if (word == "help") {
        out << scenario::verbHelp() << "Shell:\n"
            << "  help                                    this list\n"
            << "  exit                                    leave (so does the end of input)\n"
            << "  Ctrl-C                                  end a running command (a long wait); at\n"
            << "                                          the prompt, drop the line being typed\n"
            << std::flush;
      } else if (word == "exit") {
        return 0;
      } else {
        auto result = parser.parseLine(*line, typed);
        if (result.error) {
          out << "error: " << scenario::printable(result.error->message)
              << " (type help for the commands)\n"
              << std::flush;
        } else if (result.command) {
          playing = true;
          runner.play(*result.command);
          playing = false;
          if (interrupts.take()) out << "interrupted\n" << std::flush;
        }
      }
      input.showPrompt();
    }
    if (input.ended()) break;
    // Asleep until a key or the next timer of the world; nothing wakes it otherwise.
    int timeout = -1;
    if (auto next = scheduler.nextDeadline()) {
      Micros wait = *next - scheduler.now();
      timeout = wait <= 0 ? 0 : static_cast<int>((wait + 999) / 1000);
    }
    pollfd fds[2] = {{input.fd(), POLLIN, 0}, {interrupts.fd(), POLLIN, 0}};
    int ready = poll(fds, 2, timeout);
    if (ready < 0 && errno != EINTR) break;
    // Keys and a Ctrl-C found ready together: the keys came first (a busy shell sees both at
    // once), so they are read before the line is dropped.
    if (ready > 0 && fds[0].revents) input.readAvailable();
    if (ready > 0 && fds[1].revents && interrupts.take()) input.clearLine();
    runner.pump();
  }
  input.hidePrompt();
  return 0;
}

}  // namespace vespane
