#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "scenario/Command.hpp"

namespace vespane::scenario {

// Reads scenario lines into checked commands. It remembers the handles made so far and the
// number of screens, so a handle used before it is made, or a screen that is not there, is an
// error of the line that uses it.
class Parser {
 public:
  explicit Parser(std::string file) : file_(std::move(file)) {}

  struct Line {
    std::optional<Command> command;  // none for blank and comment lines
    std::optional<ParseError> error;
  };
  // In a file, a line with an error still makes what it names as new (keepWhatFailedMakes), so
  // that the lines after it are checked as written; at the keyboard it makes nothing.
  Line parseLine(std::string_view text, int number, bool keepWhatFailedMakes = false);
  // The name errors and commands carry from now on (the shell reads a file, then the keyboard).
  void setFile(std::string file) { file_ = std::move(file); }
  // `picture` may then name any path, absolute too (a person at the shell, not a scenario).
  void letPicturesGoAnywhere() { picturesAnywhere_ = true; }

  enum class HandleKind { app, window };
  // The handles made so far, with what each names.
  const std::map<std::string, HandleKind, std::less<>>& handles() const { return handles_; }

 private:
  std::string file_;
  std::map<std::string, HandleKind, std::less<>> handles_;
  int screens_ = 0;
  // The applications whose Dock icon opens a window (reopen=window), as the lines so far say.
  std::set<std::string, std::less<>> reopensWindow_;
  bool picturesAnywhere_ = false;

  friend class LineReader;
};

// Reads a whole text, line by line, into `commands`; returns the error of every line that has
// one (a UTF-8 byte-order mark at its start is skipped).
std::vector<ParseError> parseLines(Parser& parser, std::string_view text,
                                   std::vector<Command>& commands);
// A whole scenario, or the first of its errors.
std::variant<Scenario, ParseError> parseScenario(std::string file, std::string_view text);

// Where the whole language is described, for a person who reads `help`.
inline constexpr std::string_view kLanguageReference = "docs/scenario-language.md";

// The verbs' names, grouped, for a person at the keyboard: short enough for a small terminal.
std::string verbHelp();
// `help TOPIC`: a verb's usage, its options with their meanings and an example; for the first
// word of two-word verbs (`expect`), the usage line of each; for `all`, every verb's usage line
// and what it does. None when no verb is named so.
std::optional<std::string> verbHelp(std::string_view topic);

}  // namespace vespane::scenario
