#include <ostream>
#include <variant>

#include "host/FileContent.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"
#include "scenario/Values.hpp"

namespace vespane::scenario {

int runScenarioFiles(const std::vector<std::string>& files, RunOptions options, std::ostream& out,
                     std::ostream& err) {
  // Every file is read and checked before anything is played, and each of its errors shown; the
  // files without one play all the same.
  std::vector<Scenario> scenarios;
  bool unreadable = false;
  for (const auto& file : files) {
    auto content = host::FileContent::read(file, kMaxScenarioBytes);
    if (!content.bytes) {
      err << printable(file.empty() ? "''" : file) << ": " << content.error << "\n";
      unreadable = true;
      continue;
    }
    Parser parser(file);
    Scenario scenario;
    scenario.file = file;
    auto errors = parseLines(parser, *content.bytes, scenario.commands);
    for (const auto& error : errors) err << printable(error.text()) << "\n";
    if (!errors.empty()) {
      unreadable = true;
      continue;
    }
    scenarios.push_back(std::move(scenario));
  }

  int passed = 0, failed = 0;
  options.out = &out;
  for (const auto& s : scenarios) {
    if (options.stop && *options.stop) break;
    if (!options.quiet) out << "== " << s.file << "\n";
    (playScenario(s, options) ? passed : failed) += 1;
    if (!options.quiet) out << "\n";
  }
  out << passed << " passed, " << failed << " failed\n";
  return unreadable ? 2 : failed ? 1 : 0;
}

}  // namespace vespane::scenario
