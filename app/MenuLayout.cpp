/*
 * Decides what the status menu shows, working from a MenuState alone and asking the system
 * nothing. menuLayout picks and orders the rows, and menuRowTitle later turns a row into its shown
 * text. Rows carry catalogue keys instead of text, so a layout does not depend on the language.
 */
#include "app/MenuLayout.hpp"

#include <string_view>

#include "l10n/L10n.hpp"

namespace vespane {

namespace {

using Text = L10n::Text;

StatusMenuRow item(std::string_view key, std::string selector) {
  StatusMenuRow row;
  row.key = std::string(key);
  row.selector = std::move(selector);
  return row;
}
StatusMenuRow item(Text title, std::string selector) {
  return item(L10n::key(title), std::move(selector));
}

// A line of information: no action, so it cannot be chosen.
StatusMenuRow line(Text title) {
  StatusMenuRow row = item(title, "");
  row.enabled = false;
  return row;
}

StatusMenuRow separator() {
  StatusMenuRow row;
  row.separator = true;
  return row;
}

// The add-current row, or nothing when the front application is already an exception.
std::optional<StatusMenuRow> addCurrentRow(const MenuState& state) {
  StatusMenuRow row = item(L10n::kAddCurrentKey, "addCurrentApplication");
  // Without a front application the row stays but is disabled, and the missing name argument makes
  // menuRowTitle use the general text.
  if (!state.front) {
    row.enabled = false;
    return row;
  }
  const auto& front = *state.front;
  if (isExemptByRules(front.bundleID, front.name, state.rules)) return std::nullopt;
  row.titleArgument = front.name;
  // Only a bundle identifier can become a rule from here.
  row.enabled = front.bundleID.has_value();
  return row;
}

// The status line's text, the first condition that holds winning.
Text statusLine(const MenuState& state) {
  // Trust comes first because nothing else can be changed without it: untrusted and paused
  // together show the Accessibility text, not the paused one.
  if (!state.trusted) return Text::accessibilityRequired;
  if (!state.enabled) return Text::paused;
  return state.monitorRunning ? Text::enabled : Text::listenerFailed;
}

}  // namespace

std::string statusLineKey(const MenuState& state) {
  return std::string(L10n::key(statusLine(state)));
}

// With trust, monitoring on, the keyboard off and a front application that is not exempt, this
// gives ten rows, two of them separators. An exempt front application makes it nine; missing trust
// adds the grant row.
std::vector<StatusMenuRow> menuLayout(const MenuState& state) {
  std::vector<StatusMenuRow> rows;
  rows.push_back(line(statusLine(state)));
  rows.push_back(separator());

  StatusMenuRow enable = item(Text::enable, "toggleEnabled");
  enable.on = state.enabled;
  enable.grey = !state.trusted;
  rows.push_back(enable);

  StatusMenuRow keyboard = item(Text::keyboard, "toggleKeyboard");
  keyboard.on = state.keyboardEnabled;
  keyboard.grey = !state.trusted;
  rows.push_back(keyboard);

  // A missing keyboard tap needs explaining just when one is expected; while paused or untrusted,
  // the status line already gives the reason.
  if (state.enabled && state.trusted && state.keyboardEnabled && !state.hasKeyboardTap) {
    // With the permission already granted, asking for it again would not help, so no grant row
    // follows.
    if (state.inputMonitoringGranted) {
      rows.push_back(line(Text::keyboardFailed));
    } else {
      rows.push_back(line(Text::keyboardPermissionRequired));
      rows.push_back(item(Text::grantInputMonitoring, "requestInputMonitoring"));
    }
  }

  StatusMenuRow login = item(Text::login, "toggleLoginItem");
  login.on = state.loginItemEnabled;
  rows.push_back(login);

  if (auto row = addCurrentRow(state)) rows.push_back(*row);
  rows.push_back(item(Text::exceptions, "openExceptionsWindow"));
  if (!state.trusted) rows.push_back(item(Text::grantAccessibility, "requestAccessibility"));
  rows.push_back(separator());
  rows.push_back(item(Text::about, "showAbout"));
  rows.push_back(item(Text::quit, "quitApp"));
  return rows;
}

std::string menuRowTitle(const StatusMenuRow& row, const L10n& texts) {
  if (row.separator) return "";
  // This title has a place for a name, so it cannot take the plain lookup below.
  if (row.key == L10n::kAddCurrentKey) {
    return texts.addCurrentAppTitle(row.titleArgument ? *row.titleArgument : texts.currentApp());
  }
  return texts.text(row.key);
}

}  // namespace vespane
