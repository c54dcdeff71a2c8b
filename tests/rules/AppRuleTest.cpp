/*
 * Checks AppRule as a value and the functions that carry it to and from text. A rule pairs a match
 * kind with a string; it can become an id or JSON, come back through parseRuleID, decodeRule or
 * decodeRules, and be looked up in a RuleSet by isExemptByRules. Equality and hashing treat
 * canonically equivalent Unicode spellings as one, while the stored spelling stays as given.
 * Decoding answers nullopt for input it rejects, and one bad element rejects a whole list.
 */
#include "rules/AppRule.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vespane {
namespace {

using M = AppRule::Match;

// "é" precomposed (U+00E9) and as "e" + combining acute (U+0301).
const std::string kCafeComposed = "Caf\xC3\xA9";
const std::string kCafeDecomposed = "Cafe\xCC\x81";

// An empty value still leaves the colon in place, so the kind can be read back from the id.
TEST(AppRuleTest, IdIsTextFormColonValue) {
  EXPECT_EQ(AppRule(M::bundleID, "com.apple.Music").id(), "bundleID:com.apple.Music");
  EXPECT_EQ(AppRule(M::applicationName, "ClashX Pro").id(), "applicationName:ClashX Pro");
  EXPECT_EQ(AppRule(M::applicationName, "").id(), "applicationName:");
}

TEST(AppRuleTest, ParseRuleIDRoundTripsAndRejectsUnknownKinds) {
  struct Case {
    const char* id;
    std::optional<AppRule> expected;
  };
  // The id is split at its first colon, so "applicationName:a:b" keeps "a:b" as the value. The
  // kind must match in letter case, and an empty value is allowed where an empty kind is not.
  const Case cases[] = {
      {"bundleID:com.apple.Music", AppRule(M::bundleID, "com.apple.Music")},
      {"applicationName:ClashX Pro", AppRule(M::applicationName, "ClashX Pro")},
      {"applicationName:a:b", AppRule(M::applicationName, "a:b")},
      {"bundleID:", AppRule(M::bundleID, "")},
      {"bundleid:com.apple.Music", std::nullopt},
      {"com.apple.Music", std::nullopt},
      {":x", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(parseRuleID(c.id), c.expected);
  }
}

TEST(AppRuleTest, EqualityIsExactUpToCanonicalEquivalence) {
  struct Case {
    const char* name;
    AppRule a;
    AppRule b;
    bool equal;
  };
  // Canonical equivalence joins the two spellings of é and nothing more. Letter case, a trailing
  // space and the kind each keep two rules apart.
  const Case cases[] = {
      {"same rule", AppRule(M::bundleID, "com.apple.Music"),
       AppRule(M::bundleID, "com.apple.Music"), true},
      {"precomposed vs decomposed", AppRule(M::applicationName, kCafeComposed),
       AppRule(M::applicationName, kCafeDecomposed), true},
      {"letter case differs", AppRule(M::applicationName, "Music"),
       AppRule(M::applicationName, "music"), false},
      {"same value, other kind", AppRule(M::bundleID, "Bob"), AppRule(M::applicationName, "Bob"),
       false},
      {"trailing space", AppRule(M::applicationName, "Bob"), AppRule(M::applicationName, "Bob "),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
    // Equal rules must also hash alike, or the set would hold both spellings of one name and
    // lookups by the other spelling would miss. One entry is expected for equal rules and two
    // otherwise.
    RuleSet set{c.a, c.b};
    EXPECT_EQ(set.size(), c.equal ? 1u : 2u) << "hashing disagrees with equality";
  }
}

TEST(AppRuleTest, ValueIsKeptAsGivenThroughJson) {
  // A decomposed name is shown and stored as given, not rewritten composed.
  const AppRule decomposed(M::applicationName, kCafeDecomposed);
  EXPECT_EQ(decomposed.value(), kCafeDecomposed);
  EXPECT_EQ(decomposed.id(), "applicationName:" + kCafeDecomposed);
  const auto decoded = decodeRules(encodeRules({decomposed}));
  // The size check must come before begin() is dereferenced below, which would be undefined for an
  // empty set.
  ASSERT_TRUE(decoded && decoded->size() == 1);
  EXPECT_EQ(decoded->begin()->value(), kCafeDecomposed);
  // The stored spelling is decomposed and the one asked for is composed, so this lookup and the
  // next work through equivalence and not through equal bytes.
  EXPECT_TRUE(decoded->contains(AppRule(M::applicationName, kCafeComposed)));
  EXPECT_TRUE(isExemptByRules(std::nullopt, kCafeComposed, *decoded));
}

// The byte FF occurs nowhere in UTF-8. It is replaced when the rule is built, so value(), the JSON
// and the decoded rule agree. The literals are split because "\xFFB" would read B as another hex
// digit.
TEST(AppRuleTest, IllFormedUTF8BecomesReplacementCharacterAndStillEncodes) {
  AppRule rule(M::applicationName,
               "A\xFF"
               "B");
  EXPECT_EQ(rule.value(),
            "A\xEF\xBF\xBD"
            "B");
  auto decoded = decodeRules(encodeRules({rule}));
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->contains(rule));
}

TEST(AppRuleTest, EncodesCompactlyAndRoundTrips) {
  EXPECT_EQ(encodeRule(AppRule(M::bundleID, "com.apple.Music")),
            R"({"match":"bundleID","value":"com.apple.Music"})");
  // No rules is written as an empty array, which decodes to an empty set and not to nullopt.
  EXPECT_EQ(encodeRules({}), "[]");

  RuleSet rules{AppRule(M::bundleID, "com.apple.Music"), AppRule(M::applicationName, "Bob"),
                AppRule(M::applicationName, kCafeDecomposed), AppRule(M::applicationName, "")};
  std::string json = encodeRules(rules);
  // This search can stand for "no added whitespace" because none of the four values contains a
  // space, tab or newline itself. A value such as "ClashX Pro" added to the set would make it
  // fail.
  EXPECT_EQ(json.find_first_of(" \n\t"), std::string::npos) << "writer added whitespace";
  EXPECT_EQ(decodeRules(json), rules);
}

TEST(AppRuleTest, DecodesOneRule) {
  struct Case {
    const char* json;
    std::optional<AppRule> expected;
  };
  // Member order does not matter and unknown members are skipped, even nested ones. Both known
  // members must be present as strings, and the kind must match exactly, so "BundleID" is refused.
  // Text after the closing brace fails the whole input.
  const Case cases[] = {
      {R"({"match":"bundleID","value":"com.apple.Music"})",
       AppRule(M::bundleID, "com.apple.Music")},
      {R"({"value":"Bob","match":"applicationName"})", AppRule(M::applicationName, "Bob")},
      {R"({"match":"applicationName","value":"","extra":[1,{"a":2}]})",
       AppRule(M::applicationName, "")},
      {R"({"match":"BundleID","value":"x"})", std::nullopt},
      {R"({"match":"bundleid","value":"x"})", std::nullopt},
      {R"({"match":"","value":"x"})", std::nullopt},
      {R"({"match":1,"value":"x"})", std::nullopt},
      {R"({"value":"x"})", std::nullopt},
      {R"({"match":"bundleID"})", std::nullopt},
      {R"({"match":"bundleID","value":null})", std::nullopt},
      {R"({"match":"bundleID","value":7})", std::nullopt},
      {R"(["bundleID","x"])", std::nullopt},
      {R"("bundleID:x")", std::nullopt},
      {R"({"match":"bundleID","value":"x"} trailing)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(decodeRule(c.json), c.expected);
  }
}

TEST(AppRuleTest, DecodesSets) {
  const AppRule music(M::bundleID, "com.apple.Music");
  const AppRule bob(M::applicationName, "Bob");
  struct Case {
    const char* name;
    std::string json;
    std::optional<RuleSet> expected;
  };
  const Case cases[] = {
      {"empty array", "[]", RuleSet{}},
      {"two rules",
       R"([{"match":"bundleID","value":"com.apple.Music"},)"
       R"({"value":"Bob","match":"applicationName"}])",
       RuleSet{music, bob}},
      {"duplicates collapse",
       R"([{"match":"applicationName","value":"Bob"},)"
       R"({"match":"applicationName","value":"Bob"}])",
       RuleSet{bob}},
      {"canonically equal duplicates collapse",
       "[{\"match\":\"applicationName\",\"value\":\"" + kCafeComposed +
           "\"},{\"match\":\"applicationName\",\"value\":\"Cafe\\u0301\"}]",
       RuleSet{AppRule(M::applicationName, kCafeComposed)}},
      {"one bad element fails all",
       R"([{"match":"applicationName","value":"Bob"},)"
       R"({"match":"ApplicationName","value":"Ice"}])",
       std::nullopt},
      {"non-object element", R"([{"match":"applicationName","value":"Bob"},3])", std::nullopt},
      {"object, not array", R"({"match":"applicationName","value":"Bob"})", std::nullopt},
      {"not JSON", "[{", std::nullopt},
      {"empty text", "", std::nullopt},
      {"ill-formed UTF-8 inside a string", "[{\"match\":\"bundleID\",\"value\":\"\xFF\"}]",
       std::nullopt},
      // Members the decoder ignores cannot fail it, whatever number they hold.
      {"ignored number too large for a double",
       R"([{"match":"bundleID","value":"com.apple.Music","n":1e400},)"
       R"({"match":"applicationName","value":"Bob","m":[-1E+999,1.5e-999,)"
       R"(100000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000)"
       R"(]}])",
       RuleSet{music, bob}},
      {"huge number in a string is text", R"([{"match":"applicationName","value":"1e400"}])",
       RuleSet{AppRule(M::applicationName, "1e400")}},
      {"huge number as the value is still no rule", R"([{"match":"bundleID","value":1e400}])",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeRules(c.json), c.expected);
  }
}

TEST(AppRuleTest, ExemptionIsMembershipOfIdentifierOrName) {
  // This set has an identifier rule and a name rule for related applications, so the rows below
  // can offer each string to the wrong kind.
  const RuleSet builtInLike{AppRule(M::bundleID, "com.tencent.qq"),
                            AppRule(M::applicationName, "QQ"),
                            AppRule(M::applicationName, "Music")};
  struct Case {
    const char* name;
    std::optional<std::string> bundleID;
    std::optional<std::string> localizedName;
    RuleSet rules;
    bool exempt;
  };
  // A hit on either side is enough, and a missing identifier or name just cannot hit. The
  // identifier is compared with bundleID rules and the name with applicationName rules, so
  // "com.tencent.qq" reported as a name matches nothing. The whole string has to match: "QQMusic"
  // is not caught by the rule for "QQ".
  const Case cases[] = {
      {"by name only", "com.apple.Music", "Music", {AppRule(M::applicationName, "Music")}, true},
      {"by identifier only",
       "com.apple.Music",
       "Music",
       {AppRule(M::bundleID, "com.apple.Music")},
       true},
      {"identifier absent, name hits", std::nullopt, "QQ", builtInLike, true},
      {"name absent, identifier hits", "com.tencent.qq", std::nullopt, builtInLike, true},
      {"neither reported", std::nullopt, std::nullopt, builtInLike, false},
      {"name is a longer word", "com.other", "QQMusic", builtInLike, false},
      {"identifier is a longer word", "com.tencent.qqmusic", "Other", builtInLike, false},
      {"name differs in case", "com.other", "music", builtInLike, false},
      {"identifier used as name", "com.other", "com.tencent.qq", builtInLike, false},
      {"name used as identifier", "QQ", "Other", builtInLike, false},
      {"decomposed name vs composed rule",
       std::nullopt,
       kCafeDecomposed,
       {AppRule(M::applicationName, kCafeComposed)},
       true},
      {"empty set", "com.tencent.qq", "QQ", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isExemptByRules(c.bundleID, c.localizedName, c.rules), c.exempt);
  }
}

}  // namespace
}  // namespace vespane
