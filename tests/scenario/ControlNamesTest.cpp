// What a person sees is what they type: `menu` and `view` show the catalogue keys that `menu
// choose`, `view-click` and `view-toggle` take, those take the shown titles too, and a row or
// button that is not there lists the ones that are.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"

namespace vespane::scenario {
namespace {

// Plays short scripts on one common desk and searches the transcript for the names and titles it
// must or must not contain. Each case's script is appended to this text, parsed, and run with its
// output caught in a string; the result and the transcript are then checked separately. Permission
// comes before launch, so the program starts with it granted, and launch comes last, so a script
// can open the menu at once.
const char* kDesk =
    "screen 1440x900\n"
    "app Notes bundle=com.example.Notes\n"
    "window n1 Notes\n"
    "permission accessibility on\n"
    "launch\n";

TEST(ControlNamesTest, WhatIsShownIsWhatIsTyped) {
  struct Case {
    const char* name;
    const char* script;  // after kDesk
    bool passes;
    std::vector<const char*> shows;       // parts of the transcript
    // Defaulted, so that a case with nothing to exclude can end after its shows list.
    std::vector<const char*> hides = {};  // not in it
  };
  const Case cases[] = {
      {"menu shows each row's key, not its action",
       "menu\n",
       true,
       {"Also Handle ⌘W  (menu.keyboard)", "[disabled]  (status.enabled)",
        "Exceptions…  (menu.exceptions)"},
       {"(toggleKeyboard)", "(openExceptionsWindow)"}},
      {"what menu shows, menu choose takes",
       "menu choose menu.keyboard\nexpect menu-row menu.keyboard on\n",
       true,
       {}},
      {"menu choose takes a shown title",
       "menu choose \"Exceptions…\"\nexpect key-window exceptions\n",
       true,
       {}},
      {"a title that is no row's is refused",
       "menu choose \"Exceptions\"\n",
       false,
       {"no such row"}},
      {"a missing row lists the rows",
       "menu choose toggleKeyboard\n",
       false,
       {"expected a menu row toggleKeyboard, got no such row; there: status.enabled \"On: apps "
        "quit when their last window closes\", menu.enable \"Quit Apps When Their Last Window "
        "Closes\", menu.keyboard \"Also Handle ⌘W\"",
        "menu.quit \"Quit Vespane\""}},
      {"view shows the keys of buttons and checkboxes",
       "menu choose menu.about\nview about\n",
       true,
       {"Button \"Check for Updates…\" (about.checkForUpdates)",
        "Checkbox \"Check for updates automatically\" (about.automaticUpdates) [off]"},
       {"Text \"Credits\" ("}},
      {"a missing button lists the buttons",
       "menu choose menu.exceptions\nview-click about.checkForUpdates\n",
       false,
       {"expected a button titled \"Check for Updates…\" in the key window, got none; there: "
        "settings.remove \"Remove\", settings.addApp \"Add App…\""}},
      {"a missing checkbox lists the checkboxes",
       "menu choose menu.about\nview-toggle about.checkForUpdates\n",
       false,
       {"got none; there: about.automaticUpdates \"Check for updates automatically\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // kDesk ends in a newline, which keeps the first command of the script on a line of its own.
    auto parsed = parseScenario("t.vsc", std::string(kDesk) + c.script);
    auto error = std::get_if<ParseError>(&parsed);
    // A script that does not parse ends the whole test here, so the cases after it are not run;
    // the trace names the one that stopped it.
    ASSERT_EQ(error, nullptr) << error->text();
    std::ostringstream out;
    RunOptions options;
    options.out = &out;
    options.resources = VESPANE_BUNDLE_DIR;
    // Cases with passes set to false must fail in play, not in parsing: "menu choose
    // toggleKeyboard" reads well and is refused only once the menu's rows are known.
    EXPECT_EQ(playScenario(std::get<Scenario>(parsed), options), c.passes) << out.str();
    // The transcript is searched whether the run passed or not, since the lists of available rows
    // and buttons appear in the messages of failing runs.
    for (auto part : c.shows) EXPECT_NE(out.str().find(part), std::string::npos) << out.str();
    for (auto part : c.hides) EXPECT_EQ(out.str().find(part), std::string::npos) << out.str();
  }
}

}  // namespace
}  // namespace vespane::scenario
