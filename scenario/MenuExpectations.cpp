// Expectations about the status item and its menu. The menu is examined as the program's
// rebuild would build it now, without running menuWillOpen (which would capture the front
// application and so change what it looks at).

#include "app/MenuLayout.hpp"
#include "desktop/appkit/AppKitWorld.hpp"
#include "formats/QuotedText.hpp"
#include "language/Words.hpp"
#include "scenario/Plays.hpp"
#include "scenario/Session.hpp"

namespace vespane::scenario {

namespace {

std::string describeRow(const StatusMenuRow& row, const std::string& title) {
  return formats::shownQuoted(title) + " " + (row.on ? "on" : "off") + " " +
         (row.enabled ? "enabled" : "disabled") + " " + (row.grey ? "grey" : "plain");
}

// The marks a row expectation names, checked against the row; none when they hold.
Outcome checkLook(const Command& c, const StatusMenuRow& row, const std::string& title) {
  bool ok = true;
  if (c.has("on") || c.has("off")) ok &= row.on == c.has("on");
  if (c.has("enabled") || c.has("disabled")) ok &= row.enabled == c.has("enabled");
  if (c.has("grey") || c.has("plain")) ok &= row.grey == c.has("grey");
  if (ok) return {};
  std::string want;
  for (const auto& flag : c.flags) want += " " + flag;
  return Failure{"expected menu row " + formats::shownQuoted(title) + want + ", got " +
                 describeRow(row, title)};
}

}  // namespace

namespace {

// The running program's menu rows as its rebuild would build them now; none with the failure.
VespaneAppDelegate* runningProgram(Session& s, Outcome& failure) {
  VespaneAppDelegate* program = s.program();
  if (!program) failure = Failure{"expected the status menu of a running program, got none"};
  return program;
}

std::string keyOf(const StatusMenuRow& row) {
  return row.separator ? std::string("-") : row.key;
}

std::string allKeys(const std::vector<StatusMenuRow>& rows) {
  std::string keys;
  for (const auto& row : rows) keys += (keys.empty() ? "" : " ") + keyOf(row);
  return keys;
}

// The row an expectation names, by its key or by its shown title; null when there is none.
const StatusMenuRow* findRow(const std::vector<StatusMenuRow>& rows, VespaneAppDelegate& program,
                             const std::string& wanted, bool byTitle, std::string* title) {
  for (const auto& row : rows) {
    if (row.separator) continue;
    std::string shown = menuRowTitle(row, program.texts());
    if (byTitle ? shown != wanted : row.key != wanted) continue;
    if (title) *title = shown;
    return &row;
  }
  return nullptr;
}

Outcome expectRowLook(Session& s, const Command& c, bool byTitle) {
  Outcome failure;
  auto program = runningProgram(s, failure);
  if (!program) return failure;
  const auto rows = menuLayout(program->menuState());
  std::string title;
  auto row = findRow(rows, *program, c.text(0), byTitle, &title);
  if (!row) return Failure{"expected menu row " + c.text(0) + ", got " + allKeys(rows)};
  return checkLook(c, *row, title);
}

const StatusItem* statusItem(Session& s, Outcome& failure) {
  if (!runningProgram(s, failure)) return nullptr;
  const StatusItem* item = s.kit->statusItem();
  if (!item) failure = Failure{"expected a status item, got none"};
  return item;
}

}  // namespace

Outcome expectMenuRow(Session& s, const Command& c) {
  return expectRowLook(s, c, false);
}

Outcome expectMenuText(Session& s, const Command& c) {
  return expectRowLook(s, c, true);
}

Outcome expectNoMenuRow(Session& s, const Command& c) {
  Outcome failure;
  auto program = runningProgram(s, failure);
  if (!program) return failure;
  const auto rows = menuLayout(program->menuState());
  if (!findRow(rows, *program, c.text(0), false, nullptr)) return {};
  return Failure{"expected no menu row " + c.text(0) + ", got " + allKeys(rows)};
}

Outcome expectMenuRows(Session& s, const Command& c) {
  Outcome failure;
  auto program = runningProgram(s, failure);
  if (!program) return failure;
  std::string keys = allKeys(menuLayout(program->menuState()));
  std::string want;
  for (std::size_t i = 0; i < c.args.size(); ++i) want += (i ? " " : "") + c.text(i);
  if (want == keys) return {};
  return Failure{"expected menu rows " + want + ", got " + keys};
}

// Counted whether or not the program runs now: a rebuild by an ended launch still happened.
Outcome expectMenuRebuilds(Session& s, const Command& c) {
  const std::uint64_t total = s.kit->statusMenuRebuilds();
  const std::uint64_t since = total - s.menuRebuildsSeen;
  s.menuRebuildsSeen = total;
  if (since == static_cast<std::uint64_t>(c.integer(0))) return {};
  return Failure{"expected " + std::to_string(c.integer(0)) + " menu rebuilds, got " +
                 std::to_string(since)};
}

Outcome expectStatus(Session& s, const Command& c) {
  Outcome failure;
  auto program = runningProgram(s, failure);
  if (!program) return failure;
  const auto rows = menuLayout(program->menuState());
  std::string first = rows.empty() ? "no rows" : keyOf(rows.front());
  if (first == c.text(0)) return {};
  return Failure{"expected status " + c.text(0) + ", got " + first};
}

Outcome expectTooltip(Session& s, const Command& c) {
  Outcome failure;
  auto item = statusItem(s, failure);
  if (!item) return failure;
  const std::string& tip = item->button().toolTip();
  if (tip == c.text(0)) return {};
  return Failure{"expected tooltip " + formats::shownQuoted(c.text(0)) + ", got " +
                 formats::shownQuoted(tip)};
}

Outcome expectIcon(Session& s, const Command& c) {
  Outcome failure;
  auto item = statusItem(s, failure);
  if (!item) return failure;
  bool has = item->button().image().has_value();
  if (wordValue(language::kYesNo, c.text(0)) == has) return {};
  return Failure{"expected icon " + c.text(0) + ", got " +
                 std::string(wordFor(language::kYesNo, has))};
}

}  // namespace vespane::scenario
