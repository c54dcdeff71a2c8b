#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/AppRule.hpp"

namespace vespane {

class L10n;

// Everything one rebuild of the status menu reads, taken once at the start of the rebuild so
// that every row sees the same answers (trust in particular can change between two queries).
struct MenuState {
  // The application captured when the menu last opened; absent when there was none or it was
  // this program.
  struct FrontApplication {
    std::optional<std::string> bundleID;
    std::optional<std::string> name;
  };

  bool trusted = false;
  bool enabled = true;
  bool keyboardEnabled = false;
  bool monitorRunning = false;
  bool hasKeyboardTap = false;
  bool inputMonitoringGranted = false;
  bool loginItemEnabled = false;
  std::optional<FrontApplication> front;
  RuleSet rules;
};

// One row of the status menu as the rebuild creates it.
struct StatusMenuRow {
  bool separator = false;
  // The catalogue key of the title; "menu.addCurrent" for the add-current row.
  std::string key;
  // The add-current row's name argument; absent means the "app.current" text.
  std::optional<std::string> titleArgument;
  // Selector sent to the delegate; empty for rows without an action.
  std::string selector;
  bool on = false;
  bool enabled = true;
  // Title drawn in the disabled-control text colour while the item stays clickable.
  bool grey = false;

  friend bool operator==(const StatusMenuRow&, const StatusMenuRow&) = default;
};

// The menu, top to bottom. Rows whose condition is false are left out entirely.
std::vector<StatusMenuRow> menuLayout(const MenuState& state);

// The status line's key, the first condition that holds winning.
std::string statusLineKey(const MenuState& state);

// The shown title of a row.
std::string menuRowTitle(const StatusMenuRow& row, const L10n& texts);

}  // namespace vespane
