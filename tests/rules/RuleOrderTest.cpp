/*
 * Checks the text a rule shows to the user and the order in which rules are listed. A bundleID
 * rule takes its name from the application installed under that identifier and falls back to the
 * identifier, so installing or removing an application changes both the name and its place.
 * sortedForDisplay compares those names by the given locale, by number value and without regard to
 * case, then breaks ties so that the result does not depend on the set's iteration order. The
 * fixture must start the program before its workspace can be used.
 */
#include "rules/RuleOrder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/MemoryDefaults.hpp"
#include "rules/RuleStore.hpp"
#include "tests/rules/TestBundles.hpp"
#include "tests/support/TestWorld.hpp"

namespace vespane {
namespace {

using M = AppRule::Match;
using test::TestBundles;

// The program's view of a world in which the test installs applications.
class RuleOrderTest : public ::testing::Test, public test::TestWorld {
 protected:
  // Starting the program here means each test body already has a workspace to ask.
  RuleOrderTest() : TestWorld(/*withScreen=*/false) { startProgram(); }
  Workspace& workspace() { return *desktop.programSystem().workspace; }

  std::vector<std::string> namesInOrder(const RuleSet& rules, const std::string& locale = "en") {
    std::vector<std::string> names;
    for (const AppRule& rule : sortedForDisplay(rules, workspace(), locale)) {
      // The rules come back sorted but carry no name, so each name is asked for again from the
      // same workspace the sort was given.
      names.push_back(rule.displayName(workspace()));
    }
    return names;
  }
};

TEST_F(RuleOrderTest, DisplayNameFollowsTheInstalledApplication) {
  const AppRule spotify(M::bundleID, "com.spotify.client");
  EXPECT_EQ(spotify.displayName(workspace()), "com.spotify.client") << "not installed";

  struct Case {
    const char* path;
    const char* name;
  };
  // The name is the last path component without its .app ending. A trailing slash is ignored,
  // "my.player.app" loses just the final part, and ".hidden" stays whole because its leading dot
  // starts no extension.
  const Case cases[] = {
      {"/Applications/Spotify.app", "Spotify"},
      {"/Applications/Spotify.app/", "Spotify"},
      {"/Applications/Spotify Beta.app", "Spotify Beta"},
      {"/opt/apps/my.player.app", "my.player"},
      {"/Applications/Spotify", "Spotify"},
      {"/Applications/.hidden", ".hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Each row installs the same identifier again at a new path, so a name remembered from the row
    // before would fail.
    desktop.install("com.spotify.client", c.path);
    EXPECT_EQ(spotify.displayName(workspace()), c.name) << "name not read afresh";
  }
  desktop.uninstall("com.spotify.client");
  EXPECT_EQ(spotify.displayName(workspace()), "com.spotify.client");

  // An applicationName rule never asks the workspace.
  desktop.install("Bob", "/Applications/Other.app");
  EXPECT_EQ(AppRule(M::applicationName, "Bob").displayName(workspace()), "Bob");
}

TEST_F(RuleOrderTest, DetailIsIdentifierOrTheNameMatchText) {
  auto main = TestBundles::makeMain();
  EXPECT_EQ(AppRule(M::bundleID, "com.apple.Music").detail(*main), "com.apple.Music");
  EXPECT_EQ(AppRule(M::applicationName, "Bob").detail(*main), "Matched by name");
}

TEST_F(RuleOrderTest, BuiltInRulesSortLikeFinderNames) {
  desktop.install("com.spotify.client", "/Applications/Spotify.app");
  std::vector<std::string> names = namesInOrder(RuleStore::builtInRules());
  // A missing name gives names.size(), one past the last index. EXPECT_LT therefore fails when the
  // name on its left is not in the list at all.
  auto at = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  ASSERT_EQ(names.size(), 23u);
  EXPECT_LT(at("Swish"), at("v2rayN")) << "lower-case initial sorted before capitals";
  EXPECT_LT(at("v2rayN"), at("WeType"));
  EXPECT_LT(at("Bob"), at("com.apple.Music")) << "uninstalled rule not sorted by its identifier";
  EXPECT_LT(at("Spotify"), at("Swish")) << "installed rule not sorted by its application name";
}

TEST_F(RuleOrderTest, OrderIsNumericAndIgnoresCase) {
  struct Case {
    const char* name;
    std::vector<const char*> values;  // expected order
    const char* locale;
  };
  // Plain byte order would put "App 10" before "App 2" and "Beta" before "alpha". The same two
  // names swap places between Swedish and German, so the locale argument has to reach the
  // comparison. Locale names are accepted with an underscore, with an encoding suffix and in
  // hyphenated form.
  const Case cases[] = {
      {"numbers by value", {"App 2", "App 10", "App 100"}, "en_US"},
      {"case ignored", {"alpha", "Beta", "gamma"}, "en"},
      {"digits before letters", {"7zip", "Zed"}, "en"},
      {"Swedish puts Ö after Z", {"Zorro", "Östra"}, "sv_SE"},
      {"German puts Ö with O", {"Östra", "Zorro"}, "de_DE.UTF-8"},
      {"BCP 47 locale name", {"App 9", "app 10"}, "zh-Hans"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuleSet rules;
    for (const char* value : c.values) rules.insert(AppRule(M::applicationName, value));
    std::vector<std::string> expected(c.values.begin(), c.values.end());
    EXPECT_EQ(namesInOrder(rules, c.locale), expected);
  }
}

TEST_F(RuleOrderTest, NamesTheFinderTellsApartNeverTie) {
  // Each row's names are equal at the Finder's first comparison; the order must not depend on
  // the set's iteration order, so each row is tried with the rules inserted both ways round.
  struct Case {
    const char* name;
    std::vector<std::string> values;  // expected order
  };
  // The expected order is music 1, Music 1, music 2 and so on up to Music 10: the number separates
  // the pairs, and case decides inside a pair.
  std::vector<std::string> pairs;  // ten pairs, so that some iterate capital first
  for (int i = 1; i <= 10; ++i) {
    pairs.push_back("music " + std::to_string(i));
    pairs.push_back("Music " + std::to_string(i));
  }
  // In the digits row case is settled before leading zeros: "app 2" comes first, then the three
  // capitalised names, those with more zeros leading.
  const Case cases[] = {
      {"lower case before upper case", {"music", "Music", "MUSIC"}},
      {"ten pairs differing in case", pairs},
      {"digits with and without leading zeros", {"app 2", "App 002", "App 02", "App 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool reversed : {false, true}) {
      std::vector<std::string> values = c.values;
      if (reversed) std::reverse(values.begin(), values.end());
      RuleSet rules;
      for (const std::string& value : values) rules.insert(AppRule(M::applicationName, value));
      EXPECT_EQ(namesInOrder(rules), c.values);
    }
  }
  // Same name, two kinds (an uninstalled bundleID rule shows its identifier): by id.
  for (bool reversed : {false, true}) {
    RuleSet rules;
    rules.insert(AppRule(reversed ? M::bundleID : M::applicationName, "Zed"));
    rules.insert(AppRule(reversed ? M::applicationName : M::bundleID, "Zed"));
    const auto sorted = sortedForDisplay(rules, workspace(), "en");
    ASSERT_EQ(sorted.size(), 2u);
    // The names tie completely, so the ids decide, and "applicationName:Zed" sorts before
    // "bundleID:Zed". Both insertion orders must give this result.
    EXPECT_EQ(sorted[0].match(), M::applicationName);
  }
}

TEST_F(RuleOrderTest, UserLocaleComesFromTheDefaultsFirst) {
  host::MemoryDefaults defaults;
  // Without AppleLocale the first entry of the language list is used. Once AppleLocale is set
  // below it wins, although the list is still there.
  defaults.set("AppleLanguages", Value(Array{Value("zh-Hans"), Value("en")}));
  EXPECT_EQ(userLocaleName(defaults), "zh-Hans");
  defaults.set("AppleLocale", Value("sv_SE"));
  EXPECT_EQ(userLocaleName(defaults), "sv_SE");
}

}  // namespace
}  // namespace vespane
