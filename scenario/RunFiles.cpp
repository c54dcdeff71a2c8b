#include <ostream>
#include <variant>

#include "host/FileContent.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"
#include "scenario/Values.hpp"

namespace vespane::scenario {

int runScenarioFiles(const std::vector<std::string>& files, RunOptions options, std::ostream& out,
                     std::ostream& err) {
  // Every file is read before anything is played: one bad line anywhere stops the run.
  std::vector<Scenario> scenarios;
  bool unreadable = false;
  for (const auto& file : files) {
    auto content = host::FileContent::read(file);
    if (!content.bytes) {
      err << printable(file) << ": " << content.error << "\n";
      unreadable = true;
      continue;
    }
    auto parsed = parseScenario(file, *content.bytes);
    if (auto error = std::get_if<ParseError>(&parsed)) {
      err << printable(error->text()) << "\n";
      unreadable = true;
      continue;
    }
    scenarios.push_back(std::move(std::get<Scenario>(parsed)));
  }
  if (unreadable) return 2;

  int passed = 0, failed = 0;
  options.out = &out;
  for (const auto& s : scenarios) {
    if (!options.quiet) out << "== " << s.file << "\n";
    (playScenario(s, options) ? passed : failed) += 1;
    if (!options.quiet) out << "\n";
  }
  out << passed << " passed, " << failed << " failed\n";
  return failed ? 1 : 0;
}

}  // namespace vespane::scenario
