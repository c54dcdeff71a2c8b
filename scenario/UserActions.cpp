// What the person at the desktop does: pointer and keys, the status menu, alerts, panels and
// the program's windows.

#include <cstdio>

#include "desktop/appkit/MenuRow.hpp"
#include "desktop/appkit/ViewInteraction.hpp"
#include "formats/QuotedText.hpp"
#include "l10n/L10n.hpp"
#include "language/KeyCombo.hpp"
#include "platform/View.hpp"
#include "scenario/Plays.hpp"
#include "scenario/Session.hpp"

namespace vespane::scenario {

using namespace language;

namespace {

// The catalogue key whose text, in the program's table as it is now, is `title`; empty when none
// is. What a person types to name a control they see.
std::string keyOfTitle(const Session& s, const std::string& title) {
  for (auto key : L10n::kKeys)
    if (s.text(std::string(key)) == title) return std::string(key);
  return {};
}

// The titles, each with its key when it has one: `settings.remove "Remove"`.
std::string named(const Session& s, const std::vector<std::string>& titles) {
  std::string out;
  for (const auto& title : titles) {
    if (!out.empty()) out += ", ";
    const std::string key = keyOfTitle(s, title);
    out += (key.empty() ? "" : key + " ") + formats::shownQuoted(title);
  }
  return out.empty() ? "none" : out;
}

Outcome clickFailure(Session& s, desktop::ClickResult result, const std::string& what,
                     const std::string& title) {
  // What could be clicked instead, so that a person sees what to type.
  auto there = [&] {
    auto window = s.kit->keyWindow();
    auto content = window ? s.kit->content(*window) : std::nullopt;
    if (!content) return std::string();
    return "; there: " + named(s, desktop::clickableTitles(*content, what == "checkbox"));
  };
  switch (result) {
    case desktop::ClickResult::clicked:
      return {};
    case desktop::ClickResult::notFound:
      return Failure{"expected a " + what + " titled " + formats::shownQuoted(title) +
                     " in the key window, got none" + there()};
    case desktop::ClickResult::blocked:
      return Failure{"expected to click " + formats::shownQuoted(title) +
                     ", got an alert in the way" + there()};
    case desktop::ClickResult::noSuchRow:
      return Failure{"expected that list row, got a shorter list"};
    case desktop::ClickResult::noWindow:
      return Failure{"expected a key window of the program, got none"};
  }
  return {};
}

// The catalogue key of each row shown, in order; empty for separators and for a row the
// program's layout does not match.
std::vector<std::string> rowKeys(const Session& s, const std::vector<desktop::MenuRow>& shown) {
  std::vector<std::string> keys(shown.size());
  VespaneAppDelegate* program = s.program();
  if (!program) return keys;
  const auto layout = menuLayout(program->menuState());
  for (std::size_t i = 0; i < shown.size() && i < layout.size(); ++i)
    if (!layout[i].separator && shown[i].title == menuRowTitle(layout[i], program->texts()))
      keys[i] = layout[i].key;
  return keys;
}

// Chooses the status menu row titled from `name`, or shown with that title, as a person would
// after opening the menu.
Outcome chooseRow(Session& s, const std::string& name) {
  VespaneAppDelegate* program = s.program();
  if (!program) return Failure{"expected the status menu, got no running program"};
  auto choice = s.kit->chooseStatusMenuRow([&](const desktop::MenuRow& shown) {
    if (!shown.separator && shown.title == name) return true;
    // The menu has just been rebuilt by menuWillOpen: the rows it would build now are the
    // rows shown.
    for (const auto& row : menuLayout(program->menuState())) {
      if (row.separator || row.key != name) continue;
      return shown.title == menuRowTitle(row, program->texts()) && shown.action == row.selector;
    }
    return false;
  });
  using C = desktop::AppKitWorld::Choice;
  switch (choice) {
    case C::chosen:
      return {};
    case C::noMenu:
      return Failure{"expected the status menu, got none"};
    case C::noSuchRow: {
      const auto rows = s.kit->statusMenuRows();
      const auto keys = rowKeys(s, rows);
      std::string there;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].separator) continue;
        if (!there.empty()) there += ", ";
        there += (keys[i].empty() ? "" : keys[i] + " ") + formats::shownQuoted(rows[i].title);
      }
      return Failure{"expected a menu row " + name + ", got no such row; there: " + there};
    }
    case C::disabled:
      return Failure{"expected menu row " + name + " to be enabled, got a disabled row"};
  }
  return {};
}

Failure notOpen(const Command& c) {
  return Failure{"expected window " + std::get<WindowPart>(c.args[0]).window +
                 " to be open, got none"};
}

}  // namespace

// A point on no screen reaches nothing: the transcript says so, where a person would see the
// pointer stop at the screen's edge.
void noteNoScreen(Session& s, const Command& c, Point p) {
  for (const Rect& screen : s.desktop->spaces().screenFrames())
    if (screen.contains(p)) return;
  char where[64];
  std::snprintf(where, sizeof where, "%g,%g", p.x, p.y);
  s.transcript.line(s.desktop->now(), c.verb + " at " + where + " landed on no screen");
}

Outcome playPress(Session& s, const Command& c) {
  auto p = s.point(c.args[0]);
  if (!p) return notOpen(c);
  noteNoScreen(s, c, *p);
  s.pointer = *p;
  s.desktop->press(*p);
  return {};
}

Outcome playRelease(Session& s, const Command& c) {
  auto p = s.point(c.args[0]);
  if (!p) return notOpen(c);
  noteNoScreen(s, c, *p);
  s.pointer = *p;
  s.desktop->release(*p);
  return {};
}

Outcome playDrag(Session& s, const Command& c) {
  auto p = s.point(c.args[0]);
  if (!p) return notOpen(c);
  s.pointer = *p;
  s.desktop->drag(*p);
  return {};
}

Outcome playClick(Session& s, const Command& c) {
  auto p = s.point(c.args[0]);
  if (!p) return notOpen(c);
  noteNoScreen(s, c, *p);
  s.pointer = *p;
  s.desktop->press(*p);
  // The press's work (a quit request it posted) runs before the button comes up.
  s.settle();
  s.desktop->release(*p);
  return {};
}

Outcome playKey(Session& s, const Command& c) {
  auto& d = *s.desktop;
  auto combo = *readCombo(c.text(0));
  const bool convertible = !c.has("no-nsevent");
  auto verdict = d.key(combo.modifiers, combo.characters, c.has("repeat"), convertible);
  auto program = d.programApp();
  // A key that cannot become an NSEvent reaches no key equivalent of the program either.
  if (convertible && verdict == desktop::InputVerdict::delivered && program &&
      d.processes().frontmost() == program &&
      !s.kit->keyToShownAlert(combo.modifiers, combo.characters))
    s.kit->performKeyEquivalent(combo.modifiers, combo.characters);
  return {};
}

Outcome playMenu(Session& s, const Command&) {
  auto rows = s.kit->openStatusMenu();
  if (!rows) return Failure{"expected the status menu, got none"};
  s.printNew();
  s.transcript.block(s.desktop->now(), "menu", desktop::renderMenuRows(*rows, rowKeys(s, *rows)));
  return {};
}

Outcome playMenuChoose(Session& s, const Command& c) {
  return chooseRow(s, c.text(0));
}

Outcome playAlertAnswer(Session& s, const Command& c) {
  if (std::holds_alternative<std::string>(c.args[0])) {
    s.kit->answerNextAlertWithEscape();
  } else {
    s.kit->answerNextAlert(static_cast<int>(c.integer(0)));
  }
  return {};
}

Outcome playPanelAnswer(Session& s, const Command& c) {
  if (c.text(0) == "cancel") {
    s.kit->answerNextPanel(std::nullopt);
  } else {
    s.kit->answerNextPanel(s.sandboxPath(c.text(0)));
  }
  return {};
}

Outcome playView(Session& s, const Command& c) {
  auto window = s.programWindow(c.text(0));
  auto content = window ? s.kit->content(*window) : std::nullopt;
  if (!content) return Failure{"expected the " + c.text(0) + " window, got none"};
  s.transcript.block(s.desktop->now(), c.text(0) + " window",
                     desktop::renderView(
                         *content, [&](const std::string& title) { return keyOfTitle(s, title); }));
  return {};
}

Outcome playViewClick(Session& s, const Command& c) {
  std::optional<int> row;
  if (auto a = c.option("row")) row = static_cast<int>(std::get<std::int64_t>(*a));
  std::string title = s.text(c.text(0));
  const Micros at = s.desktop->now();
  const auto result = s.kit->clickInKeyWindow(title, row);
  // Said before what the click did, which the line's end prints.
  if (result == desktop::ClickResult::clicked) {
    s.transcript.line(at, "view   clicked " + formats::shownQuoted(title) +
                              (row ? " in row " + std::to_string(*row) : std::string()));
  }
  return clickFailure(s, result, "button", title);
}

Outcome playViewToggle(Session& s, const Command& c) {
  std::string title = s.text(c.text(0));
  const Micros at = s.desktop->now();
  const auto result = s.kit->toggleInKeyWindow(title);
  if (result == desktop::ClickResult::clicked)
    s.transcript.line(at, "view   toggled " + formats::shownQuoted(title));
  return clickFailure(s, result, "checkbox", title);
}

Outcome playKeyWindow(Session& s, const Command& c) {
  auto window = s.programWindow(c.text(0));
  if (!window || !s.kit->makeKey(*window))
    return Failure{"expected the " + c.text(0) + " window to be shown, got none"};
  return {};
}

Outcome playBecomeActive(Session& s, const Command&) {
  s.kit->becomeActive();
  return {};
}

}  // namespace vespane::scenario
