// Expectations about the status item and its menu. The menu is examined as the program's
// rebuild would build it now, without running menuWillOpen (which would capture the front
// application and so change what it looks at).

#include "app/MenuLayout.hpp"
#include "desktop/appkit/AppKitWorld.hpp"
#include "scenario/Session.hpp"

namespace vespane::scenario {

namespace {

std::string describeRow(const StatusMenuRow& row, const std::string& title) {
  return "\"" + title + "\" " + (row.on ? "on" : "off") + " " +
         (row.enabled ? "enabled" : "disabled") + " " + (row.grey ? "grey" : "plain");
}

// The marks a row expectation names, checked against the row; empty when they hold.
std::string checkLook(const Command& c, const StatusMenuRow& row, const std::string& title) {
  bool ok = true;
  if (c.has("on") || c.has("off")) ok &= row.on == c.has("on");
  if (c.has("enabled") || c.has("disabled")) ok &= row.enabled == c.has("enabled");
  if (c.has("grey") || c.has("plain")) ok &= row.grey == c.has("grey");
  if (ok) return {};
  std::string want;
  for (const auto& flag : c.flags) want += " " + flag;
  return "expected menu row \"" + title + "\"" + want + ", got " + describeRow(row, title);
}

}  // namespace

std::optional<std::string> playMenuExpectation(Session& s, const Command& c) {
  const std::string& v = c.verb;
  bool isMenu = v == "expect menu-row" || v == "expect menu-text" || v == "expect no-menu-row" ||
                v == "expect menu-rows" || v == "expect status" || v == "expect tooltip" ||
                v == "expect icon";
  if (!isMenu) return std::nullopt;
  VespaneAppDelegate* program = s.program();
  if (!program) return "expected the status menu of a running program, got none";

  if (v == "expect tooltip" || v == "expect icon") {
    const StatusItem* item = s.kit->statusItem();
    if (!item) return std::string("expected a status item, got none");
    if (v == "expect tooltip") {
      const std::string& tip = item->button().toolTip();
      if (tip == c.text(0)) return std::string();
      return "expected tooltip \"" + c.text(0) + "\", got \"" + tip + "\"";
    }
    bool has = item->button().image().has_value();
    if (has == (c.text(0) == "yes")) return std::string();
    return "expected icon " + c.text(0) + ", got " + (has ? "yes" : "no");
  }

  const auto rows = menuLayout(program->menuState());
  const auto& texts = program->texts();
  auto keyOf = [](const StatusMenuRow& row) { return row.separator ? std::string("-") : row.key; };
  std::string keys;
  for (const auto& row : rows) keys += (keys.empty() ? "" : " ") + keyOf(row);

  if (v == "expect menu-rows") {
    std::string want;
    for (std::size_t i = 0; i < c.args.size(); ++i) want += (i ? " " : "") + c.text(i);
    if (want == keys) return std::string();
    return "expected menu rows " + want + ", got " + keys;
  }
  if (v == "expect status") {
    std::string first = rows.empty() ? "no rows" : keyOf(rows.front());
    if (first == c.text(0)) return std::string();
    return "expected status " + c.text(0) + ", got " + first;
  }
  for (const auto& row : rows) {
    if (row.separator) continue;
    std::string title = menuRowTitle(row, texts);
    bool match = v == "expect menu-text" ? title == c.text(0) : row.key == c.text(0);
    if (!match) continue;
    if (v == "expect no-menu-row") return "expected no menu row " + c.text(0) + ", got " + keys;
    return checkLook(c, row, title);
  }
  if (v == "expect no-menu-row") return std::string();
  return "expected menu row " + c.text(0) + ", got " + keys;
}

}  // namespace vespane::scenario
