#include <gtest/gtest.h>

#include <string>

#include "language/KeyCombo.hpp"

namespace vespane::language {
namespace {

// What the live window writes, the reader reads back: every set of modifiers, with named keys,
// a letter, a character of several bytes, and the plus key.
TEST(KeyComboTest, EveryWrittenCombinationReadsBackAsTheSameKeys) {
  std::vector<std::pair<std::string, std::string>> keys = {{"w", "w"}, {"+", "+"}, {"é", "é"}};
  for (const auto& named : kNamedKeys) keys.emplace_back(named.word, named.value);
  for (unsigned set = 0; set < (1u << kModifiers.size()); ++set) {
    std::uint64_t modifiers = 0;
    for (std::size_t i = 0; i < kModifiers.size(); ++i)
      if (set & (1u << i)) modifiers |= kModifiers[i].value;
    for (const auto& [word, characters] : keys) {
      const std::string text = comboText(modifiers, word);
      std::string error;
      const auto combo = readCombo(text, &error);
      ASSERT_TRUE(combo) << text << ": " << error;
      EXPECT_EQ(combo->modifiers, modifiers) << text;
      EXPECT_EQ(combo->characters, characters) << text;
    }
  }
}

// Recordings keep the order a Mac's menus show, whatever order the flags come in.
TEST(KeyComboTest, ModifiersAreWrittenInTheMenusOrder) {
  EXPECT_EQ(comboText(kModifierCommand | kModifierShift, "w"), "shift+cmd+w");
  EXPECT_EQ(comboText(kModifierCommand | kModifierOption | kModifierControl, "w"),
            "ctrl+opt+cmd+w");
  EXPECT_EQ(comboText(0, "escape"), "escape");
}

TEST(KeyComboTest, AMisspeltModifierIsRefusedNamingTheWordsThereAre) {
  for (const char* text : {"command+w", "Cmd+w", "cmd +w", "cmdd+w"}) {
    std::string error;
    EXPECT_FALSE(readCombo(text, &error)) << text;
    EXPECT_NE(error.find("(cmd, shift, ctrl, opt, capslock, fn, numpad, help)"), std::string::npos)
        << text << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(readCombo("cmd+Escape", &error));
  EXPECT_EQ(error, "a key combination ends in one character key, not 'Escape'");
}

}  // namespace
}  // namespace vespane::language
