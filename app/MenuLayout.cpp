#include "app/MenuLayout.hpp"

#include "l10n/L10n.hpp"

namespace vespane {

namespace {

StatusMenuRow item(std::string key, std::string selector) {
  StatusMenuRow row;
  row.key = std::move(key);
  row.selector = std::move(selector);
  return row;
}

// A line of information: no action, so it cannot be chosen.
StatusMenuRow line(std::string key) {
  StatusMenuRow row = item(std::move(key), "");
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
  StatusMenuRow row = item("menu.addCurrent", "addCurrentApplication");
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

}  // namespace

std::string statusLineKey(const MenuState& state) {
  if (!state.trusted) return "status.accessibilityRequired";
  if (!state.enabled) return "status.paused";
  return state.monitorRunning ? "status.enabled" : "status.listenerFailed";
}

std::vector<StatusMenuRow> menuLayout(const MenuState& state) {
  std::vector<StatusMenuRow> rows;
  rows.push_back(line(statusLineKey(state)));
  rows.push_back(separator());

  StatusMenuRow enable = item("menu.enable", "toggleEnabled");
  enable.on = state.enabled;
  enable.grey = !state.trusted;
  rows.push_back(enable);

  StatusMenuRow keyboard = item("menu.keyboard", "toggleKeyboard");
  keyboard.on = state.keyboardEnabled;
  keyboard.grey = !state.trusted;
  rows.push_back(keyboard);

  if (state.enabled && state.trusted && state.keyboardEnabled && !state.hasKeyboardTap) {
    if (state.inputMonitoringGranted) {
      rows.push_back(line("menu.keyboardFailed"));
    } else {
      rows.push_back(line("menu.keyboardPermissionRequired"));
      rows.push_back(item("menu.grantInputMonitoring", "requestInputMonitoring"));
    }
  }

  StatusMenuRow login = item("menu.login", "toggleLoginItem");
  login.on = state.loginItemEnabled;
  rows.push_back(login);

  if (auto row = addCurrentRow(state)) rows.push_back(*row);
  rows.push_back(item("menu.exceptions", "openExceptionsWindow"));
  if (!state.trusted) rows.push_back(item("menu.grantAccessibility", "requestAccessibility"));
  rows.push_back(separator());
  rows.push_back(item("menu.about", "showAbout"));
  rows.push_back(item("menu.quit", "quitApp"));
  return rows;
}

std::string menuRowTitle(const StatusMenuRow& row, const L10n& texts) {
  if (row.separator) return "";
  if (row.key == "menu.addCurrent") {
    return texts.addCurrentAppTitle(row.titleArgument ? *row.titleArgument : texts.currentApp());
  }
  return texts.text(row.key);
}

}  // namespace vespane
