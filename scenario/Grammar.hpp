#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scenario/Command.hpp"

namespace vespane::scenario {

// The syntax of one verb, written in a small notation that the reader interprets:
//   args:    a type per position; a type ending in `?` may be left out, `*` takes the rest
//            (any number), `+` the rest (at least one).
//   options: `name=type` (`!name=type`: required), a bare `word` flag, or `a|b|c`: at most one
//            of these bare words.
// Types: text (also value, name, detail), key (not empty; also id, path, url, attribute,
// field, keys: the same check, named for the help), time, int, count (>= 0), index (>= 1), pid,
// u32, i32, depth, alpha, screen, button, point, xy, frame, size, newapp, newwindow, app (or
// `vespane`), userapp, window (or `exceptions`, `about`), front (an app, `vespane` or `none`),
// rule, combo, axerror, or a list of words `a|b|c`.
struct Syntax {
  std::string_view verb;
  std::vector<std::string_view> args;
  std::vector<std::string_view> options;
  // A check across arguments; returns the error, or empty.
  std::string (*check)(const Command&) = nullptr;
  std::string_view section;
  std::string_view help;
};

const std::vector<Syntax>& grammar();
const Syntax* findSyntax(std::string_view verb);
// True when some verb starts with `word` followed by a second word.
bool isVerbPrefix(std::string_view word);
// "app H [pid=N] …", from the notation.
std::string usage(const Syntax& syntax);

}  // namespace vespane::scenario
