#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Geometry.hpp"
#include "platform/RunLoop.hpp"

namespace vespane::scenario {

struct Verb;

// A point named by a part of a window, `n1.close`: resolved against the world when played,
// because the window may move or go full screen in between.
struct WindowPart {
  std::string window;
  std::string part;  // close, minimize, zoom, title, toolbar, content
};

// A time in seconds, kept exact in microseconds.
struct Duration {
  Micros micros = 0;
};

// One typed argument. Words, handles and texts are strings; integers, decimals and times have
// their own kinds, so the runner never parses again what the reader already checked.
using Arg =
    std::variant<std::string, std::int64_t, double, Duration, Point, Rect, Size, WindowPart>;

// One checked line of a scenario. `verb` may be two words ("expect log", "menu choose").
struct Command {
  std::string file;
  int line = 0;
  std::string verb;
  const Verb* row = nullptr;  // its row of the grammar, which plays it; never null once parsed
  std::vector<Arg> args;
  std::map<std::string, Arg, std::less<>> options;
  std::set<std::string, std::less<>> flags;  // bare words: fullscreen, repeat, on, grey, …
  std::string source;                        // the line as written
  // The window handle a `dock-click` line makes for the window its reopen event may open; empty
  // when it makes none.
  std::string reopened;

  // Typed access; the reader has checked every kind, so these do not fail on a parsed command.
  const std::string& text(std::size_t i) const { return std::get<std::string>(args.at(i)); }
  std::int64_t integer(std::size_t i) const { return std::get<std::int64_t>(args.at(i)); }
  Micros time(std::size_t i) const { return std::get<Duration>(args.at(i)).micros; }
  // Whether the line gives the bare word `flag`, and the value of option `name`, none when the
  // line does not give it. A flag or a name its row does not list is a player's mistake, which
  // would otherwise read as "not given": it is refused (reported, and fatal where contracts are
  // checked).
  bool has(std::string_view flag) const;
  const Arg* option(std::string_view name) const;
  const std::string* optionText(std::string_view name) const {
    auto a = option(name);
    return a ? std::get_if<std::string>(a) : nullptr;
  }
  std::string where() const { return file + ":" + std::to_string(line); }
};

struct Scenario {
  std::string file;
  std::vector<Command> commands;
};

struct ParseError {
  std::string file;
  int line = 0;
  std::string message;
  std::string text() const { return file + ":" + std::to_string(line) + ": " + message; }
};

}  // namespace vespane::scenario
