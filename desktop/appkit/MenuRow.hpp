#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Menu.hpp"

namespace vespane::desktop {

// One row of a menu as a person sees it, for tests, expectations and the transcript.
struct MenuRow {
  bool separator = false;
  std::string title;  // as shown: the attributed title's text when there is one
  bool grey = false;  // the attributed title is in the disabled-control text colour
  bool enabled = true;
  ControlState state = ControlState::off;
  std::string action;  // selector name; empty: none
  bool hasTarget = false;
  std::string keyEquivalent;
  std::uint64_t modifierMask = 0;
  std::vector<MenuRow> submenu;
};

std::vector<MenuRow> menuRows(const Menu& menu);

// One line per row, submenus indented: "✓ Title  [disabled] [grey] (action)", "---" for a
// separator. With `names`, the top-level row i shows names[i] in place of its action (what a
// person types to choose it), when that is not empty.
std::string renderMenuRows(const std::vector<MenuRow>& rows,
                           const std::vector<std::string>& names = {});

// The first item, depth first through submenus, whose key equivalent is typed by `character`
// with `modifierFlags`. Caps lock, fn and the numeric-pad flag do not count; Command, Shift,
// Option and Control must match the item's mask exactly.
std::optional<MenuItemRef> itemForKeyEquivalent(const Menu& menu, std::uint64_t modifierFlags,
                                                const std::string& character);

}  // namespace vespane::desktop
