#pragma once

// The options of the lines that make applications and windows, each row bound to the field it
// fills: the reader checks a line against the row, the player fills its parameters from the same
// row, so an option's name is written once and a player cannot ask for one the line cannot give.

#include <vector>

#include "desktop/AppParams.hpp"
#include "desktop/WindowParams.hpp"
#include "scenario/Command.hpp"
#include "scenario/Grammar.hpp"

namespace vespane::scenario {

// An option of `app`, filling the launch's parameters, and of `app-set` when it also fills a
// change (who an application is cannot change: its pid, bundle, name and path).
struct AppOptionRow {
  Option option;
  void (*launch)(desktop::AppParams& params, const Arg& value) = nullptr;
  void (*change)(desktop::AppChange& change, const Arg& value) = nullptr;
};

// An option of `window`.
struct WindowOptionRow {
  Option option;
  void (*fill)(desktop::WindowParams& params, const Arg& value) = nullptr;
};

const std::vector<AppOptionRow>& appOptionRows();
const std::vector<WindowOptionRow>& windowOptionRows();

// Fills `params` through each row's `fill` from what the line gives: an option's value, or a
// flag's word (given as its Arg).
template <typename Row, typename Params>
void fillFrom(const Command& c, const std::vector<Row>& rows,
              void (*Row::*fill)(Params&, const Arg&), Params& params) {
  for (const Row& row : rows) {
    const auto write = row.*fill;
    if (!write) continue;
    if (row.option.kind == Option::Kind::flag) {
      if (c.has(row.option.name)) write(params, Arg{std::string(row.option.name)});
    } else if (const Arg* value = c.option(row.option.name)) {
      write(params, *value);
    }
  }
}

}  // namespace vespane::scenario
