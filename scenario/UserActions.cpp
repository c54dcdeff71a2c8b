// What the person at the desktop does: pointer and keys, the status menu, alerts, panels and
// the program's windows.

#include "desktop/appkit/MenuRow.hpp"
#include "desktop/appkit/ViewInteraction.hpp"
#include "platform/View.hpp"
#include "scenario/Plays.hpp"
#include "scenario/Session.hpp"
#include "scenario/Values.hpp"

namespace vespane::scenario {

namespace {

std::string clickFailure(desktop::ClickResult result, const std::string& what,
                         const std::string& title) {
  switch (result) {
    case desktop::ClickResult::clicked:
      return {};
    case desktop::ClickResult::notFound:
      return "expected a " + what + " titled \"" + title + "\" in the key window, got none";
    case desktop::ClickResult::blocked:
      return "expected to click \"" + title + "\", got an alert in the way";
    case desktop::ClickResult::noSuchRow:
      return "expected that list row, got a shorter list";
    case desktop::ClickResult::noWindow:
      return "expected a key window of the program, got none";
  }
  return {};
}

// Chooses the status menu row titled from `key`, as a person would after opening the menu.
std::string chooseRow(Session& s, const std::string& key) {
  VespaneAppDelegate* program = s.program();
  if (!program) return "expected the status menu, got no running program";
  auto choice = s.kit->chooseStatusMenuRow([&](const desktop::MenuRow& shown) {
    // The menu has just been rebuilt by menuWillOpen: the rows it would build now are the
    // rows shown.
    for (const auto& row : menuLayout(program->menuState())) {
      if (row.separator || row.key != key) continue;
      return shown.title == menuRowTitle(row, program->texts()) && shown.action == row.selector;
    }
    return false;
  });
  using C = desktop::AppKitWorld::Choice;
  switch (choice) {
    case C::chosen:
      return {};
    case C::noMenu:
      return "expected the status menu, got none";
    case C::noSuchRow:
      return "expected a menu row " + key + ", got no such row";
    case C::disabled:
      return "expected menu row " + key + " to be enabled, got a disabled row";
  }
  return {};
}

std::string notOpen(const Command& c) {
  return "expected window " + std::get<WindowPart>(c.args[0]).window + " to be open, got none";
}

}  // namespace

std::string playPress(Session& s, const Command& c) {
  auto p = s.point(c.args[0]);
  if (!p) return notOpen(c);
  s.pointer = *p;
  s.desktop->press(*p);
  return {};
}

std::string playRelease(Session& s, const Command& c) {
  auto p = s.point(c.args[0]);
  if (!p) return notOpen(c);
  s.pointer = *p;
  s.desktop->release(*p);
  return {};
}

std::string playDrag(Session& s, const Command& c) {
  auto p = s.point(c.args[0]);
  if (!p) return notOpen(c);
  s.pointer = *p;
  s.desktop->drag(*p);
  return {};
}

std::string playClick(Session& s, const Command& c) {
  auto p = s.point(c.args[0]);
  if (!p) return notOpen(c);
  s.pointer = *p;
  s.desktop->press(*p);
  // The press's work (a quit request it posted) runs before the button comes up.
  s.settle();
  s.desktop->release(*p);
  return {};
}

std::string playKey(Session& s, const Command& c) {
  auto& d = *s.desktop;
  auto combo = *readCombo(c.text(0));
  const bool convertible = !c.has("no-nsevent");
  auto verdict = d.key(combo.modifiers, combo.characters, c.has("repeat"), convertible);
  auto program = d.programApp();
  // A key that cannot become an NSEvent reaches no key equivalent of the program either.
  if (convertible && verdict == desktop::InputVerdict::delivered && program &&
      d.frontmost() == program)
    s.kit->performKeyEquivalent(combo.modifiers, combo.characters);
  return {};
}

std::string playMenu(Session& s, const Command&) {
  auto rows = s.kit->openStatusMenu();
  if (!rows) return "expected the status menu, got none";
  s.printNew();
  s.transcript.block(s.desktop->now(), "menu", desktop::renderMenuRows(*rows));
  return {};
}

std::string playMenuChoose(Session& s, const Command& c) {
  return chooseRow(s, c.text(0));
}

std::string playAlertAnswer(Session& s, const Command& c) {
  if (std::holds_alternative<std::string>(c.args[0])) {
    s.kit->answerNextAlertWithEscape();
  } else {
    s.kit->answerNextAlert(static_cast<int>(c.integer(0)));
  }
  return {};
}

std::string playPanelAnswer(Session& s, const Command& c) {
  if (c.text(0) == "cancel") {
    s.kit->answerNextPanel(std::nullopt);
  } else {
    s.kit->answerNextPanel(s.sandboxPath(c.text(0)));
  }
  return {};
}

std::string playView(Session& s, const Command& c) {
  auto window = s.programWindow(c.text(0));
  auto content = window ? s.kit->content(*window) : std::nullopt;
  if (!content) return "expected the " + c.text(0) + " window, got none";
  s.transcript.block(s.desktop->now(), c.text(0) + " window", desktop::renderView(*content));
  return {};
}

std::string playViewClick(Session& s, const Command& c) {
  std::optional<int> row;
  if (auto a = c.option("row")) row = static_cast<int>(std::get<std::int64_t>(*a));
  std::string title = s.text(c.text(0));
  return clickFailure(s.kit->clickInKeyWindow(title, row), "button", title);
}

std::string playViewToggle(Session& s, const Command& c) {
  std::string title = s.text(c.text(0));
  return clickFailure(s.kit->toggleInKeyWindow(title), "checkbox", title);
}

std::string playKeyWindow(Session& s, const Command& c) {
  auto window = s.programWindow(c.text(0));
  if (!window || !s.kit->makeKey(*window))
    return "expected the " + c.text(0) + " window to be shown, got none";
  return {};
}

std::string playBecomeActive(Session& s, const Command&) {
  s.kit->becomeActive();
  return {};
}

}  // namespace vespane::scenario
