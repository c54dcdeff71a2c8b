// The language reference (docs/scenario-language.md) against the verb table: every verb has an
// entry, the entry names each option and each word, and carries the verb's example, which
// parses. `help VERB` shows the same from the table.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "host/FileContent.hpp"
#include "language/Words.hpp"
#include "scenario/Grammar.hpp"
#include "scenario/Parser.hpp"

namespace vespane::scenario {
namespace {

std::string reference() {
  auto content = host::FileContent::read(VESPANE_LANGUAGE_REFERENCE);
  EXPECT_TRUE(content.bytes) << VESPANE_LANGUAGE_REFERENCE << ": " << content.error;
  return content.bytes.value_or("");
}

// A verb's entry: from its heading, "### `NAME" then a blank or the closing backquote, to the
// next heading.
std::optional<std::string> entryOf(const std::string& page, std::string_view name) {
  const std::string heading = "\n### `" + std::string(name);
  for (auto at = page.find(heading); at != std::string::npos; at = page.find(heading, at + 1)) {
    const char after = page[at + heading.size()];
    if (after != ' ' && after != '`') continue;
    auto end = page.find("\n#", at + heading.size());
    return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return std::nullopt;
}

// A word as the page writes it inside code: after `=`, `|`, a backquote, `[` or a blank, and
// before `|`, a backquote, `]` or a blank. `ok` inside `book` does not count.
bool namesWord(const std::string& entry, const std::string& word) {
  constexpr std::string_view before = "=|`[ ", after = "|`] ";
  for (auto at = entry.find(word); at != std::string::npos; at = entry.find(word, at + 1)) {
    const auto end = at + word.size();
    if (at > 0 && before.find(entry[at - 1]) != std::string_view::npos && end < entry.size() &&
        after.find(entry[end]) != std::string_view::npos)
      return true;
  }
  return false;
}

template <typename F>
void eachWord(std::string_view list, F&& f) {
  for (std::string_view word : language::listedWords(list)) f(std::string(word));
}

TEST(ScenarioLanguageTest, TheReferenceNamesEveryVerbOptionWordAndExample) {
  const std::string page = reference();
  ASSERT_FALSE(page.empty());
  for (const auto& verb : grammar()) {
    SCOPED_TRACE(verb.name);
    auto entry = entryOf(page, verb.name);
    ASSERT_TRUE(entry) << "no entry \"### `" << verb.name << "\"";
    for (const auto& param : verb.args)
      if (param.type == Type::word)
        eachWord(param.shown,
                 [&](const std::string& w) { EXPECT_TRUE(namesWord(*entry, w)) << "word " << w; });
    for (const auto& option : verb.options) {
      if (option.kind == Option::Kind::flag) {
        eachWord(option.name,
                 [&](const std::string& w) { EXPECT_TRUE(namesWord(*entry, w)) << "flag " << w; });
        continue;
      }
      const std::string form = "`" + std::string(option.name) + "=";
      EXPECT_NE(entry->find(form), std::string::npos) << "option " << option.name << "=";
      if (option.value.type == Type::word)
        eachWord(option.value.shown, [&](const std::string& w) {
          EXPECT_TRUE(namesWord(*entry, w)) << "option " << option.name << "=" << w;
        });
    }
    EXPECT_NE(entry->find("\n```\n" + std::string(verb.example) + "\n```\n"), std::string::npos)
        << "example " << verb.example;
  }
}

// The checker's own near misses: a verb whose name starts another's, a word inside a longer one.
TEST(ScenarioLanguageTest, TheCheckerTellsNearMissesApart) {
  const std::string page = "\n### `app-set APP`\n`quit=accept|refuse` book\n## End\n";
  EXPECT_FALSE(entryOf(page, "app"));
  ASSERT_TRUE(entryOf(page, "app-set"));
  EXPECT_TRUE(namesWord(*entryOf(page, "app-set"), "refuse"));
  EXPECT_TRUE(namesWord(*entryOf(page, "app-set"), "accept"));
  EXPECT_FALSE(namesWord(*entryOf(page, "app-set"), "ok"));
  EXPECT_FALSE(namesWord(*entryOf(page, "app-set"), "End"));
}

TEST(ScenarioLanguageTest, EveryExampleParsesAsItsVerb) {
  for (const auto& verb : grammar()) {
    SCOPED_TRACE(verb.name);
    ASSERT_FALSE(verb.example.empty());
    Parser parser("example.vsc");
    std::vector<Command> setting;
    ASSERT_TRUE(parseLines(parser, kExampleSetting, setting).empty());
    auto line = parser.parseLine(verb.example, 1);
    ASSERT_FALSE(line.error) << line.error->text();
    ASSERT_TRUE(line.command);
    EXPECT_EQ(line.command->verb, verb.name);
  }
}

TEST(ScenarioLanguageTest, HelpShowsAVerbsUsageOptionsAndExample) {
  struct Case {
    const char* topic;
    std::vector<const char*> shows;  // empty: no such verb
  };
  const Case cases[] = {
      {"app",
       {"app H [pid=N] [bundle=ID|none]", "launch an application", "  quit=accept|stay|refuse",
        "its answer to terminate", "example: app Mail bundle=com.apple.mail on-close=dialog"}},
      {"move", {"move W space=N", "space=N (required)", "example: move n1 space=2"}},
      {"expect menu-row", {"[on|off]", "its check mark", "example: expect menu-row"}},
      {"menu", {"open the status menu", "example: menu\n"}},
      // The first word of two-word verbs lists them.
      {"expect", {"expect log TEXT", "expect time S\n"}},
      {"windowlist", {"windowlist fail [count=N]", "windowlist load FILE"}},
      {"nothing", {}},
      {"appp", {}},
      {"expect lo", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.topic);
    auto text = verbHelp(c.topic);
    if (c.shows.empty()) {
      EXPECT_FALSE(text) << *text;
      continue;
    }
    ASSERT_TRUE(text);
    for (auto part : c.shows) EXPECT_NE(text->find(part), std::string::npos) << *text;
  }
  EXPECT_NE(verbHelp().find("docs/scenario-language.md"), std::string::npos);
}

}  // namespace
}  // namespace vespane::scenario
