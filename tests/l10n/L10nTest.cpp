/*
 * Checks the catalogue of interface texts against two kinds of bundle. An in-memory one, whose
 * strings the tests change through a shared pointer, shows the fallback to the key, the keeping of
 * member texts after first use and the filling of placeholders. The shipped en and zh-Hans tables
 * are then checked through a ProgramBundle, comparing each accessor with the bundle's own answer,
 * and again as plain files, comparing their sets of keys.
 */
#include "l10n/L10n.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/StringsTable.hpp"
#include "host/MemoryDefaults.hpp"
#include "host/ProgramBundle.hpp"
#include "host/StringsFile.hpp"
#include "tests/support/KeyBundle.hpp"

namespace vespane {
namespace {

TEST(L10nTest, MissingKeyShowsTheKey) {
  auto bundle = std::make_shared<test::KeyBundle>();
  bundle->strings = {{"status.enabled", "Running"}};
  L10n l10n(bundle);
  EXPECT_EQ(l10n.enabled(), "Running");
  EXPECT_EQ(l10n.paused(), "status.paused");
  EXPECT_EQ(l10n.text("status.paused"), "status.paused");
  // Without a bundle the catalogue still answers, again with the key.
  EXPECT_EQ(L10n(nullptr).quit(), "menu.quit");
}

TEST(L10nTest, MemberKeepsItsFirstValueButFormatsAreLookedUpEveryTime) {
  auto bundle = std::make_shared<test::KeyBundle>();
  bundle->strings = {{"status.paused", "Paused"}, {"menu.addCurrent", "Add %@"}};
  L10n l10n(bundle);
  EXPECT_EQ(l10n.paused(), "Paused");
  EXPECT_EQ(l10n.addCurrentAppTitle("Bob"), "Add Bob");

  // The catalogue shares this bundle, so the new strings are visible to it at once; whatever still
  // reads Paused comes from what it kept.
  bundle->strings = {{"status.paused", "已暂停"}, {"menu.addCurrent", "添加 %@"}};
  EXPECT_EQ(l10n.paused(), "Paused") << "member looked up again after first use";
  EXPECT_EQ(l10n.text("status.paused"), "Paused") << "text(key) bypassed the kept member";
  EXPECT_EQ(l10n.addCurrentAppTitle("Bob"), "添加 Bob") << "format was kept";

  // A member first read after the change, and a fresh catalogue, see the new table.
  EXPECT_EQ(l10n.text("menu.addCurrent"), "添加 %@");
  EXPECT_EQ(L10n(bundle).paused(), "已暂停");
}

TEST(L10nTest, FormatsFillPlaceholdersInOrderOrByPosition) {
  struct Case {
    const char* format;
    const char* expected;
  };
  // A placeholder with no argument becomes empty: with two arguments, %3$@ and %0$@ vanish and
  // leave "||2.4.1", as does a third bare %@. Other percent sequences, such as %d or a lone % at
  // the end, are copied as they stand.
  const Case cases[] = {
      {"Version %@ (%@)", "Version 2.4.1 (318)"},
      {"Version %1$@ (%2$@)", "Version 2.4.1 (318)"},
      {"(%2$@) %1$@", "(318) 2.4.1"},
      {"100%% %@", "100% 2.4.1"},
      {"%@ %@ %@", "2.4.1 318 "},
      {"%3$@|%0$@|%1$@", "||2.4.1"},
      {"%d %@ %", "%d 2.4.1 %"},
      {"no placeholder", "no placeholder"},
  };
  auto bundle = std::make_shared<test::KeyBundle>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    bundle->strings["about.version"] = c.format;
    EXPECT_EQ(L10n(bundle).version("2.4.1", "318"), c.expected);
  }
  bundle->strings["menu.addCurrent"] = "Add “%1$@” to exceptions";
  EXPECT_EQ(L10n(bundle).addCurrentAppTitle("100% Café"), "Add “100% Café” to exceptions");
}

// Every accessor reads its own key, and every shipped language has a text for it.
TEST(L10nTest, ShippedTablesCoverEveryText) {
  using Getter = const std::string& (L10n::*)() const;
  // Built from the same macro list as the accessors' keys, so a text added to that list is tested
  // here without another edit.
  const std::pair<Getter, L10n::Text> members[] = {
#define MEMBER(name, key) {&L10n::name, L10n::Text::name},
      VESPANE_L10N_TEXTS(MEMBER)
#undef MEMBER
  };
  ASSERT_EQ(std::size(members), L10n::kTextCount);
  for (const char* language : {"en", "zh-Hans"}) {
    host::ProgramBundleOptions options;
    options.table = host::ProgramBundleOptions::Table::language;
    options.language = language;
    // Declared before the bundle that receives its address, so it is destroyed after it.
    host::MemoryDefaults defaults;
    auto bundle = std::make_shared<host::ProgramBundle>(VESPANE_BUNDLE_DIR, options, &defaults,
                                                        host::LocaleEnvironment{});
    // Stops a fallback to another language from passing the checks below with the wrong table.
    ASSERT_EQ(bundle->language(), language);
    L10n l10n(bundle);
    for (const auto& [getter, text] : members) {
      const std::string key(L10n::key(text));
      SCOPED_TRACE(std::string(language) + " " + key);
      // Needed before the comparisons below: for a missing key both sides could be the key itself
      // and still agree.
      EXPECT_NE(bundle->localizedString(key), key) << "no text in the table";
      EXPECT_EQ((l10n.*getter)(), bundle->localizedString(key)) << "member reads another key";
      EXPECT_EQ(l10n.text(key), bundle->localizedString(key));
      EXPECT_EQ(l10n.text(text), bundle->localizedString(key));
    }
    SCOPED_TRACE(language);
    std::string title = l10n.addCurrentAppTitle("Bob");
    EXPECT_NE(title.find("Bob"), std::string::npos) << title;
    std::string version = l10n.version("2.4.1", "318");
    ASSERT_NE(version.find("318"), std::string::npos) << version;
    // If 2.4.1 is absent, find gives npos, the largest value, and this fails too; only 318 needs
    // its own check first.
    EXPECT_LT(version.find("2.4.1"), version.find("318")) << version;
    for (const char* key : {"rule.detail.applicationName", "rule.error.missingBundleID"}) {
      EXPECT_NE(bundle->localizedString(key), key);
    }
  }
}

// Read as files, not through the bundle (which may fall back to another language): each shipped
// table holds every key of the list and both formats, and the tables hold the same keys.
TEST(L10nTest, ShippedTablesHoldTheSameKeysAndEveryListedOne) {
  std::map<std::string, formats::StringsTable> tables;
  for (const char* language : {"en", "zh-Hans"}) {
    SCOPED_TRACE(language);
    auto read = host::readStringsFile(std::string(VESPANE_SOURCE_DIR) + "/resources/" + language +
                                      ".lproj/Localizable.strings");
    ASSERT_TRUE(read.ok()) << read.error->line << ": " << read.error->message;
    EXPECT_EQ(read.entries, read.table.size()) << "a key written twice";
    std::vector<std::string_view> keys(L10n::kKeys.begin(), L10n::kKeys.end());
    keys.push_back(L10n::kAddCurrentKey);
    keys.push_back(L10n::kVersionKey);
    for (std::string_view key : keys) {
      EXPECT_TRUE(read.table.contains(std::string(key))) << "missing " << key;
    }
    tables[language] = std::move(read.table);
  }
  // Collected in both directions, since either table may have the extra key, and compared at the
  // end so that one failure lists them all.
  std::vector<std::string> onlyInOne;
  // A failed read has already ended the test, so both tables exist and operator[] adds no empty
  // one.
  for (const auto& [key, text] : tables["en"])
    if (!tables["zh-Hans"].contains(key)) onlyInOne.push_back("en: " + key);
  for (const auto& [key, text] : tables["zh-Hans"])
    if (!tables["en"].contains(key)) onlyInOne.push_back("zh-Hans: " + key);
  EXPECT_EQ(onlyInOne, std::vector<std::string>{});
}

}  // namespace
}  // namespace vespane
