// A player reads a line's options and flags by name. A name its verb's row does not list would
// read as "not given", silently; it is refused instead.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "language/Words.hpp"
#include "scenario/Grammar.hpp"
#include "scenario/Parser.hpp"

namespace vespane::scenario {
namespace {

using language::listedWords;
using language::listHas;

// Every name a row lists is found, and its near misses are not (unless the row lists them too).
TEST(OptionNamesTest, ARowFindsItsOwnNamesAndNoNearMiss) {
  for (const Verb& verb : grammar()) {
    for (const Option& o : verb.options) {
      const bool isFlag = o.kind == Option::Kind::flag;
      for (std::string_view name :
           isFlag ? listedWords(o.name) : std::vector<std::string_view>{o.name}) {
        SCOPED_TRACE(std::string(verb.name) + " " + std::string(name));
        EXPECT_EQ(isFlag ? verb.flag(name) : verb.option(name), &o);
        // A flag is not an option, nor an option a flag.
        EXPECT_EQ(isFlag ? verb.option(name) : verb.flag(name), nullptr);
        std::string capital(name);
        capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
        std::string underscored(name);
        for (char& ch : underscored)
          if (ch == '-') ch = '_';
        for (const std::string& miss : {std::string(name) + "s", std::string(name.substr(1)),
                                        capital, underscored, std::string(name) + "="}) {
          if (miss == name) continue;
          const bool listed = verb.option(miss) || verb.flag(miss);
          bool real = false;
          for (const Option& other : verb.options)
            real |=
                other.kind == Option::Kind::flag ? listHas(other.name, miss) : other.name == miss;
          EXPECT_EQ(listed, real) << "'" << miss << "'";
        }
      }
    }
  }
}

// A misspelt name in a player is refused: reported, and fatal where contracts are checked.
TEST(OptionNamesTest, APlayerAskingForANameItsRowLacksIsRefused) {
  Parser parser("s.vsc");
  ASSERT_FALSE(parser.parseLine("screen 1440x900", 1).error);
  ASSERT_FALSE(parser.parseLine("app Notes", 2).error);
  const auto line = parser.parseLine("window n1 Notes kind=dialog fullscreen", 3);
  ASSERT_FALSE(line.error) << line.error->message;
  ASSERT_TRUE(line.command);
  const Command& c = *line.command;
  ASSERT_NE(c.option("kind"), nullptr);
  EXPECT_TRUE(c.has("fullscreen"));
  EXPECT_EQ(c.option("title"), nullptr);  // listed, not given
  for (const char* name : {"kinds", "Kind", "kin", "close_button", "fullscreen"}) {
#if defined(_GLIBCXX_ASSERTIONS) || defined(VESPANE_CONTRACTS)
    EXPECT_DEATH(c.option(name), "window has no option") << name;
#else
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.option(name), nullptr) << name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vespane: internal error: window has no option '" + std::string(name) + "'\n");
#endif
  }
  for (const char* word : {"full-screen", "minimised", "kind"}) {
#if defined(_GLIBCXX_ASSERTIONS) || defined(VESPANE_CONTRACTS)
    EXPECT_DEATH(c.has(word), "window has no flag") << word;
#else
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.has(word)) << word;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vespane: internal error: window has no flag '" + std::string(word) + "'\n");
#endif
  }
}

}  // namespace
}  // namespace vespane::scenario
