/*
 * Copies a live menu into plain rows, prints such rows as indented text, and finds the item a
 * typed key combination picks. The copying and the key search both recurse through the menu's
 * submenus, while printing works from the copied rows alone. Rows are a snapshot: a later change
 * to the menu does not show in them.
 */
#include "desktop/appkit/MenuRow.hpp"

#include <cctype>

#include "platform/EventTaps.hpp"

namespace vespane::desktop {

namespace {

constexpr std::uint64_t kKeyEquivalentModifiers =
    kModifierCommand | kModifierShift | kModifierOption | kModifierControl;

std::string lower(std::string s) {
  // The cast matters because std::tolower is undefined for negative values, which a plain char may
  // hold for non-ASCII bytes.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void renderInto(const std::vector<MenuRow>& rows, int depth, const std::vector<std::string>& names,
                std::string& out) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    // Submenu rows are rendered with an empty list, so they fall back to their actions. A list
    // shorter than the rows is fine.
    const std::string& name = i < names.size() && !names[i].empty() ? names[i] : row.action;
    if (row.separator) {
      out += indent + "---\n";
      continue;
    }
    std::string line = indent + (row.state == ControlState::on ? "✓ " : "  ") + row.title;
    if (!row.enabled) line += "  [disabled]";
    if (row.grey) line += "  [grey]";
    if (!name.empty()) line += "  (" + name + ")";
    out += line + "\n";
    renderInto(row.submenu, depth + 1, {}, out);
  }
}

}  // namespace

std::vector<MenuRow> menuRows(const Menu& menu) {
  std::vector<MenuRow> rows;
  for (const auto& item : menu.items()) {
    MenuRow row;
    row.separator = item->isSeparatorItem();
    if (!row.separator) {
      const auto& attributed = item->attributedTitle();
      row.title = attributed ? attributed->string : item->title();
      row.grey = attributed && attributed->foregroundColor == Color::disabledControlTextColor;
      row.enabled = item->isEnabled();
      row.state = item->state();
      row.action = item->action();
      row.hasTarget = item->target() != nullptr;
      row.keyEquivalent = item->keyEquivalent();
      row.modifierMask = item->keyEquivalentModifierMask();
      if (item->submenu()) row.submenu = menuRows(*item->submenu());
    } else {
      // A separator counts as disabled, so a check of enabled alone rules it out.
      row.enabled = false;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string renderMenuRows(const std::vector<MenuRow>& rows,
                           const std::vector<std::string>& names) {
  std::string out;
  renderInto(rows, 0, names, out);
  return out;
}

std::optional<MenuItemRef> itemForKeyEquivalent(const Menu& menu, std::uint64_t modifierFlags,
                                                const std::string& character) {
  const std::uint64_t typed = modifierFlags & kKeyEquivalentModifiers;
  for (const auto& item : menu.items()) {
    if (item->submenu()) {
      // A submenu is searched before its parent item's own key, and even when the parent is
      // disabled.
      if (auto found = itemForKeyEquivalent(*item->submenu(), modifierFlags, character))
        return found;
    }
    if (item->isSeparatorItem() || item->keyEquivalent().empty() || !item->isEnabled()) continue;
    const std::uint64_t wanted = item->keyEquivalentModifierMask() & kKeyEquivalentModifiers;
    // Letter case is ignored on both sides: an item with "Q" and Command matches Command with "q",
    // but not Command-Shift-Q.
    if (wanted == typed && lower(item->keyEquivalent()) == lower(character)) return item;
  }
  return std::nullopt;
}

}  // namespace vespane::desktop
