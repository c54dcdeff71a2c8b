#include "cli/RunCommand.hpp"

#include <fstream>
#include <ostream>
#include <sstream>
#include <variant>

#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"

namespace vespane {

int runRunCommand(const std::vector<std::string>& files, bool quiet, std::ostream& out,
                  std::ostream& err) {
  std::vector<scenario::Scenario> scenarios;
  bool unreadable = false;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      err << file << ":0: cannot read the file\n";
      unreadable = true;
      continue;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = scenario::parseScenario(file, text.str());
    if (auto error = std::get_if<scenario::ParseError>(&parsed)) {
      err << error->text() << "\n";
      unreadable = true;
      continue;
    }
    scenarios.push_back(std::move(std::get<scenario::Scenario>(parsed)));
  }
  if (unreadable) return 2;

  int passed = 0, failed = 0;
  for (const auto& s : scenarios) {
    if (!quiet) out << "== " << s.file << "\n";
    scenario::RunOptions options;
    options.quiet = quiet;
    options.out = &out;
    if (scenario::playScenario(s, options)) {
      ++passed;
    } else {
      ++failed;
    }
    if (!quiet) out << "\n";
  }
  out << passed << " passed, " << failed << " failed\n";
  return failed ? 1 : 0;
}

}  // namespace vespane
