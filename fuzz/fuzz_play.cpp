// Reads arbitrary text as a scenario and plays every line it accepts, as the shell does (a line
// the world cannot carry out is answered and the next one plays): nothing may end the process,
// hang, or touch memory it does not own. Virtual time is bounded so that each input plays in a
// moment.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "desktop/Desktop.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"

namespace {

// A long wait only runs the program's timers more often; a few minutes reach every behaviour.
constexpr vespane::Micros kLongestWait = 30'000'000;
constexpr vespane::Micros kLongestRun = 300'000'000;

class Discard : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Lines that read or write files outside the scenario's sandbox are left out: a recorded list
// has nothing to find here, and a picture would write beside the working folder.
bool touchesFiles(std::string_view verb) {
  return verb == "windowlist load" || verb == "picture";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vespane;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = scenario::parseScenario("fuzz.vsc", text);
  auto* played = std::get_if<scenario::Scenario>(&parsed);
  if (!played) return 0;

  static Discard discard;
  std::ostream out(&discard);
  scenario::RunOptions options;
  options.quiet = true;
  options.out = &out;
  options.resources = VESPANE_BUNDLE_DIR;
  scenario::Runner runner(options);
  for (scenario::Command command : played->commands) {
    if (touchesFiles(command.verb)) continue;
    if (command.verb == "wait") {
      auto& wait = std::get<scenario::Duration>(command.args.at(0));
      if (wait.micros > kLongestWait) wait.micros = kLongestWait;
    }
    if (runner.desktop().now() > kLongestRun) break;
    runner.play(command);
  }
  return 0;
}
