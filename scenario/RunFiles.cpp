#include <algorithm>
#include <optional>
#include <ostream>
#include <string_view>
#include <variant>

#include "host/FileContent.hpp"
#include "language/Printable.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"

namespace vespane::scenario {

using namespace language;

namespace {

constexpr std::size_t kMostBadLinesShown = 20;

// The place of the first NUL byte, as `line L, column C`; none when there is none.
std::optional<std::string> firstNul(std::string_view text) {
  const auto at = text.find('\0');
  if (at == std::string_view::npos) return std::nullopt;
  const auto lineStart = text.rfind('\n', at);
  const std::size_t start = lineStart == std::string_view::npos ? 0 : lineStart + 1;
  const auto line =
      std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n') + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(at - start + 1);
}

}  // namespace

std::vector<std::string> readScenarioFile(const std::string& file, Parser& parser,
                                          std::vector<Command>& commands) {
  const std::string shown = printable(file.empty() ? "''" : file);
  auto content = host::FileContent::read(file, kMaxScenarioBytes);
  if (!content.bytes) return {shown + ": " + content.error};
  // A text file never holds a NUL: one is a program, a picture, random bytes, whose every line
  // would be an error of its own.
  if (auto nul = firstNul(*content.bytes))
    return {shown + ": not a text file: a NUL byte at " + *nul};
  parser.setFile(file);
  const auto errors = parseLines(parser, *content.bytes, commands);
  std::vector<std::string> lines;
  for (const auto& error : errors) {
    if (lines.size() == kMostBadLinesShown) {
      lines.push_back(shown + ": " + std::to_string(errors.size() - kMostBadLinesShown) +
                      " more lines with errors");
      break;
    }
    lines.push_back(printable(error.text()));
  }
  return lines;
}

int runScenarioFiles(const std::vector<std::string>& files, RunOptions options, std::ostream& out,
                     std::ostream& err) {
  // Every file is read and checked before anything is played, and each of its errors shown; the
  // files without one play all the same.
  std::vector<Scenario> scenarios;
  bool unreadable = false;
  for (const auto& file : files) {
    if (options.stop && *options.stop) break;
    Parser parser(file);
    Scenario scenario;
    scenario.file = file;
    const auto errors = readScenarioFile(file, parser, scenario.commands);
    for (const auto& error : errors) err << error << "\n";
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
  // A file that could not be read, or whose run was ended first, is counted as well.
  const auto notPlayed = files.size() - static_cast<std::size_t>(passed + failed);
  out << passed << " passed, " << failed << " failed";
  if (notPlayed > 0) out << ", " << notPlayed << " not played";
  out << "\n";
  return unreadable ? 2 : failed ? 1 : 0;
}

}  // namespace vespane::scenario
