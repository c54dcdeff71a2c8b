// Tab in the shell: what may stand where the last word is being typed, from the verb table and
// what the session has made.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scenario/Completion.hpp"

namespace vespane::scenario {
namespace {

// Passes completions() the text before the cursor and what the session holds, then compares the
// whole answer, so a missing offer and an extra one both fail. The table test goes through the
// places a word can stand, such as verbs, arguments, options, flags and quoted text. The second
// test changes the context between calls to show which offers follow an open menu. The last one
// checks catalogueKeys(), where the others bring their own short key lists.
TEST(CompletionTest, OffersWhatMayStandThere) {
  // menuRows is not given, so it is empty and "menu choose" falls back on the keys in the third
  // list. The program itself is in none of the lists, yet "quit " must offer vespane beside Mail
  // and Notes.
  const CompletionContext context{
      {"Notes", "Mail"}, {"n1"}, {"menu.keyboard", "menu.login", "settings.remove"}, {"help"}};
  struct Case {
    const char* name;
    const char* before;
    std::vector<std::string> offered;  // exactly, in order
  };
  const Case cases[] = {
      {"a verb's start", "wind", {"window", "window-field", "windowlist"}},
      {"a shell word", "hel", {"help"}},
      {"a two-word verb's second word",
       "expect menu-r",
       {"menu-row", "menu-rows", "menu-rebuilds"}},
      {"a verb and its longer sibling", "menu ", {"choose"}},
      {"a word argument", "permission accessibility ", {"off", "on"}},
      {"an application handle", "quit ", {"Mail", "Notes", "vespane"}},
      {"not the program where it cannot stand", "window w2 ", {"Mail", "Notes"}},
      {"a window part", "click n1.c", {"n1.close", "n1.content"}},
      {"a program window's part", "click exceptions.cl", {"exceptions.close"}},
      {"a catalogue key", "menu choose menu.", {"menu.keyboard", "menu.login"}},
      {"an option's word", "app B on-close=re", {"on-close=reopen"}},
      {"options not yet given",
       "expect log \"quit requested\" level=info ",
       {"category=", "subsystem="}},
      {"flags not yet given", "key cmd+w repeat ", {"no-nsevent"}},
      {"options where no argument can be offered", "ax-fault Notes ", {"count=", "error="}},
      {"a flag group once its arguments are in", "expect menu-row menu.login o", {"off", "on"}},
      {"a flag group with one word given",
       "expect menu-row menu.login on ",
       {"disabled", "enabled", "grey", "plain"}},
      {"a repeated argument and its separator",
       "expect menu-rows menu.login - ",
       {"-", "menu.keyboard", "menu.login", "settings.remove"}},
      {"help names verbs", "help expect no-a", {"no-alert"}},
      {"a verb that takes nothing", "expect delivered ", {}},
      {"an unknown verb", "frobnicate ", {}},
      {"inside a quoted text", "expect log \"qu", {}},
      {"a value no list holds", "wait ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto offered = completions(c.before, context);
    std::vector<std::string> expected = c.offered;
    // The answer is expected sorted, while a row may list its words in reading order: menu-row,
    // menu-rows, menu-rebuilds becomes menu-rebuilds, menu-row, menu-rows here.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected) << c.before;
  }
}

TEST(CompletionTest, MenuChooseOffersTheOpenMenusRows) {
  CompletionContext context{{}, {}, {"menu.keyboard", "menu.login", "settings.remove"}, {}, {}};
  // No menu open: every key.
  EXPECT_EQ(completions("menu choose ", context),
            (std::vector<std::string>{"menu.keyboard", "menu.login", "settings.remove"}));
  // menu.quit and menu.about are not among the context's keys, and menu.keyboard is a key but no
  // row, so the next check shows that open rows replace the key list instead of narrowing it.
  context.menuRows = {"menu.quit", "menu.about", "menu.login"};
  EXPECT_EQ(completions("menu choose ", context),
            (std::vector<std::string>{"menu.about", "menu.login", "menu.quit"}));
  // The typed prefix still filters the open rows.
  EXPECT_EQ(completions("menu choose menu.a", context), std::vector<std::string>{"menu.about"});
  // Elsewhere a key is any key.
  EXPECT_EQ(completions("expect menu-text ", context).size(), 0u);
  // menuRows is still set at this point; the full key list shows that only the choosing verb looks
  // at it.
  EXPECT_EQ(completions("expect menu-row ", context),
            (std::vector<std::string>{"menu.keyboard", "menu.login", "settings.remove"}));
}

TEST(CompletionTest, TheCatalogueHoldsTheKeysAScenarioNames) {
  const auto keys = catalogueKeys();
  for (const char* key : {"menu.keyboard", "menu.addCurrent", "settings.remove", "common.okay"})
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
  // This is the name of the action behind the menu.keyboard row, which a script cannot choose by.
  EXPECT_EQ(std::find(keys.begin(), keys.end(), "toggleKeyboard"), keys.end());
}

}  // namespace
}  // namespace vespane::scenario
