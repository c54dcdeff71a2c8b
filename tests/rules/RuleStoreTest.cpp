/*
 * Checks how RuleStore loads the user's rules, changes them and writes them back to UserDefaults.
 * Loading reads one key and falls back to the built-in rules when the value is missing or
 * unreadable, without writing anything. A change runs in a fixed order: observers are told, the
 * set is stored as JSON data, then onChange is called. A value the store could not read is kept
 * aside before the first write replaces it, and where that fails the change stays in memory. Most
 * tests use in-memory defaults and read the stored bytes back, so they judge what a later launch
 * would find.
 */
#include "rules/RuleStore.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/FileDefaults.hpp"
#include "host/MemoryDefaults.hpp"
#include "host/MemoryLogSink.hpp"
#include "tests/rules/TestBundles.hpp"

namespace vespane {
namespace {

using M = AppRule::Match;
using host::MemoryDefaults;
using test::TestBundles;

// The key is spelled out here and not taken from the store. Changing it in the store would leave
// lists saved under this key unread, and the loading tests would fail.
constexpr const char* kKey = "applicationRules";

// The bytes are copied without a terminator, just as they would stand in the defaults.
Value dataOf(const std::string& text) {
  return Value(Data(text.begin(), text.end()));
}

// The stored rules, read back as the next launch would read them.
std::optional<RuleSet> storedRules(const UserDefaults& defaults) {
  // nullopt covers a missing key, a value that is not data and data that does not decode. A test
  // that must tell these apart has to look at the raw value.
  auto data = defaults.dataForKey(kKey);
  if (!data) return std::nullopt;
  return decodeRules(std::string(data->begin(), data->end()));
}

TEST(RuleStoreTest, BuiltInRulesAreTheTwentyThreeExactValues) {
  const char* bundleIDs[] = {"com.tencent.xinWeChat", "com.tencent.qq",  "com.tencent.qqmusic",
                             "com.spotify.client",    "com.apple.Music", "com.meta.Telegram",
                             "com.netease.163music"};
  const char* names[] = {"OrbStack",    "QQ",     "QQMusic",    "WeType",   "Hammerspoon",
                         "Swish",       "Bob",    "Ice",        "PopClip",  "ZeroTier",
                         "ClashX Meta", "v2rayN", "ClashX Pro", "Longshot", "BetterTouchTool",
                         "DingTalk"};
  RuleSet expected;
  for (const char* id : bundleIDs) expected.insert(AppRule(M::bundleID, id));
  for (const char* name : names) expected.insert(AppRule(M::applicationName, name));
  // Seven identifiers and sixteen names make 23. A name typed twice above would collapse in the
  // set and be caught here, before the comparison.
  ASSERT_EQ(expected.size(), 23u);
  EXPECT_EQ(RuleStore::builtInRules(), expected);
}

TEST(RuleStoreTest, LoadingFallsBackToBuiltInRulesWithoutWriting) {
  struct Case {
    const char* name;
    std::optional<Value> stored;
  };
  // One unknown kind discards the whole list, even though the rule before it is good. The string
  // row holds JSON that would decode, but it is refused because the value is not data.
  const Case cases[] = {
      {"nothing stored", std::nullopt},
      {"not JSON", dataOf("[{")},
      {"unknown match text", dataOf(R"([{"match":"bundleID","value":"a"},)"
                                    R"({"match":"name","value":"b"}])")},
      {"object, not array", dataOf(R"({"match":"bundleID","value":"a"})")},
      {"JSON as a string, not data", Value(std::string(R"([{"match":"bundleID","value":"a"}])"))},
      {"an array, not data", Value(Array{})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::MemoryDefaults defaults;
    if (c.stored) defaults.set(kKey, *c.stored);
    // This copy is taken before the store exists, so a write made by the constructor would show as
    // a difference.
    const Dictionary before = defaults.values();
    TestBundles bundles;
    RuleStore store(defaults, bundles);
    EXPECT_EQ(store.rules(), RuleStore::builtInRules());
    EXPECT_EQ(defaults.values(), before) << "loading wrote to the defaults";
  }
}

TEST(RuleStoreTest, LoadsStoredRulesAsDecodedEvenWhenEmpty) {
  struct Case {
    const char* name;
    std::string json;
    RuleSet expected;
  };
  // "[]" is a valid list and means the user has no rules. Treating it like a missing value would
  // bring the built-in rules back.
  const Case cases[] = {
      {"empty", "[]", {}},
      {"duplicates load as one",
       R"([{"match":"applicationName","value":"Bob"},)"
       R"({"value":"Bob","match":"applicationName"}])",
       {AppRule(M::applicationName, "Bob")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::MemoryDefaults defaults;
    defaults.set(kKey, dataOf(c.json));
    TestBundles bundles;
    RuleStore store(defaults, bundles);
    EXPECT_EQ(store.rules(), c.expected);
  }
}

TEST(RuleStoreTest, EveryWriteTellsObserversThenStoresThenCallsListener) {
  host::MemoryDefaults defaults;
  TestBundles bundles;
  RuleStore store(defaults, bundles);
  std::vector<std::string> events;
  // An observer runs while rules() still returns the old set, here the 23 built-in ones, and
  // before anything is stored. One that needs the new set has to read it later.
  store.addObserver([&] {
    events.push_back("willChange");
    EXPECT_FALSE(defaults.object(kKey)) << "stored before observers were told";
    EXPECT_EQ(store.rules().size(), 23u) << "observers told after the change";
  });
  // By the time the listener runs, the new set is already in the defaults, so it may read them or
  // use its argument.
  store.onChange = [&](const RuleSet& rules) {
    events.push_back("onChange");
    EXPECT_EQ(storedRules(defaults), rules) << "listener called before the set was stored";
  };

  RuleSet rules = store.rules();
  rules.erase(AppRule(M::applicationName, "Swish"));
  store.setRules(rules);
  // One call to setRules gives exactly one notice of each kind, in this order.
  EXPECT_EQ((std::vector<std::string>{"willChange", "onChange"}), events);
  EXPECT_EQ(store.rules(), rules);

  // The stored form is data holding compact JSON of the whole set.
  auto stored = defaults.object(kKey);
  // Both checks must pass before the bytes are read, since a value that is not data has none to
  // give.
  ASSERT_TRUE(stored && stored->asData());
  std::string text(stored->asData()->begin(), stored->asData()->end());
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // A quote, colon and space in a row would come from a spaced-out writer. No built-in value
  // contains that sequence, so it cannot be a false alarm.
  EXPECT_EQ(text.find("\": "), std::string::npos) << "not compact: " << text;
  EXPECT_EQ(decodeRules(text), rules);
}

TEST(RuleStoreTest, RemovingEveryRuleStoresEmptyArrayAndStaysEmpty) {
  host::MemoryDefaults defaults;
  TestBundles bundles;
  {
    // The inner scope ends this store before the next is built, so the second can learn of the
    // change only through the defaults.
    RuleStore store(defaults, bundles);
    store.setRules({});
  }
  auto data = defaults.dataForKey(kKey);
  ASSERT_TRUE(data);
  EXPECT_EQ(std::string(data->begin(), data->end()), "[]");
  RuleStore relaunched(defaults, bundles);
  EXPECT_TRUE(relaunched.rules().empty()) << "built-in rules came back";
}

TEST(RuleStoreTest, BadStoredDataStaysUntilFirstChangeWhichStoresBuiltInsPlusChange) {
  host::MemoryDefaults defaults;
  defaults.set(kKey, dataOf("not json"));
  TestBundles bundles;
  RuleStore store(defaults, bundles);
  // The unreadable bytes are still there after loading, because reading does not repair or clear
  // them.
  EXPECT_EQ(defaults.dataForKey(kKey), Data({'n', 'o', 't', ' ', 'j', 's', 'o', 'n'}));

  // The change is applied to the rules in use, which are the built-in ones, so 24 rules are stored
  // and not just the new one.
  store.addApplication("com.example.Editor");
  RuleSet expected = RuleStore::builtInRules();
  expected.insert(AppRule(M::bundleID, "com.example.Editor"));
  EXPECT_EQ(storedRules(defaults), expected);
}

// Defaults that cannot keep anything aside, as when the disk is full.
class NoRoomDefaults : public MemoryDefaults {
 public:
  // nullopt reports that nothing was kept. The store must then leave the old value where it is.
  std::optional<std::string> keepAside(const std::string&) override { return std::nullopt; }
};

TEST(RuleStoreTest, AListItCannotReadIsKeptAsideBeforeTheFirstWriteOverIt) {
  struct Case {
    const char* name;
    Value stored;
    const char* why;
  };
  // Each reason is specific to the step that failed: the kind of value, the text encoding, the
  // JSON, its shape, then the single rule. Rules are counted from one, so the second element is
  // reported as "rule 2".
  const Case cases[] = {
      {"bad JSON", dataOf("[{"), "not JSON"},
      {"a JSON string", dataOf(R"("bundleID:a")"), "JSON, but not a list of rules"},
      {"not UTF-8", dataOf("[\"\xff\"]"), "not UTF-8 text"},
      {"text, not data", Value(std::string("[]")), "a string, not data"},
      {"a later version's match kind",
       dataOf(R"([{"match":"bundleID","value":"a"},{"match":"path","value":"/A.app"}])"),
       "rule 2 has the unknown match kind \"path\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDefaults defaults;
    defaults.set(kKey, c.stored);
    TestBundles bundles;
    host::MemoryLogSink log;
    RuleStore store(defaults, bundles, Logger("app.vespane.Vespane", "RuleStore", log));
    // The reason is available straight after loading, while nothing has been kept aside yet. A
    // store that is opened and never changed leaves the defaults as they were.
    ASSERT_TRUE(store.unreadable());
    EXPECT_EQ(*store.unreadable(), c.why);
    EXPECT_TRUE(defaults.keptAside().empty()) << "kept aside by reading";

    // The first add keeps the old value and replaces it, which also clears unreadable(). The
    // second finds a good list and keeps nothing, so there is one kept value and one log message
    // for two writes.
    store.addApplication("com.example.Editor");
    store.addApplication("com.example.Other");
    ASSERT_EQ(defaults.keptAside().size(), 1u) << "kept once, before the first write only";
    EXPECT_EQ(defaults.keptAside()[0].second, c.stored);
    EXPECT_FALSE(store.unreadable());
    // The 23 built-in rules and the two added identifiers make 25.
    EXPECT_EQ(storedRules(defaults)->size(), 25u);
    const auto said = log.messages("RuleStore");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("kept at in memory, as kept value 1"), std::string::npos) << said[0];
  }

  // Where nothing can be kept, nothing is written over the list: the change lives in memory.
  NoRoomDefaults full;
  full.set(kKey, dataOf("[{"));
  TestBundles bundles;
  // No logger is passed, as in most of these tests, so the argument is optional.
  RuleStore store(full, bundles);
  store.addApplication("com.example.Editor");
  EXPECT_EQ(full.object(kKey), dataOf("[{"));
  EXPECT_TRUE(store.rules().contains(AppRule(M::bundleID, "com.example.Editor")));
}

TEST(RuleStoreTest, ResetKeepsWhatWasStoredAndWritesTheBuiltInRules) {
  MemoryDefaults defaults;
  // The kind "path" is unknown to the decoder, so this list is unreadable and the store starts
  // from the built-in rules. Resetting must still keep the raw value, which the rules in memory no
  // longer reflect.
  defaults.set(kKey, dataOf(R"([{"match":"path","value":"/A.app"}])"));
  TestBundles bundles;
  RuleStore store(defaults, bundles);
  // The result tells the caller where the old value went. An empty string, as for the fresh store
  // below, means there was nothing to keep.
  EXPECT_EQ(store.reset(), "in memory, as kept value 1");
  EXPECT_EQ(storedRules(defaults), RuleStore::builtInRules());
  ASSERT_EQ(defaults.keptAside().size(), 1u);
  EXPECT_EQ(defaults.keptAside()[0].second, dataOf(R"([{"match":"path","value":"/A.app"}])"));

  MemoryDefaults empty;
  RuleStore fresh(empty, bundles);
  EXPECT_EQ(fresh.reset(), "") << "nothing stored, nothing kept";
}

// The store does not skip a write when the set stays the same. That matters for the first add: it
// puts the built-in rules into the defaults, where there was nothing before, and each add calls
// the listener once.
TEST(RuleStoreTest, AddingAPresentRuleStillStoresAndCallsListener) {
  host::MemoryDefaults defaults;
  TestBundles bundles;
  RuleStore store(defaults, bundles);
  int calls = 0;
  store.onChange = [&](const RuleSet&) { ++calls; };

  store.addApplication("com.apple.Music");  // built in
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(store.rules(), RuleStore::builtInRules());
  EXPECT_EQ(storedRules(defaults), RuleStore::builtInRules()) << "unchanged set was not stored";

  store.addApplication("com.apple.Music");
  EXPECT_EQ(calls, 2);
}

TEST(RuleStoreTest, AddApplicationAtReadsTheBundleIdentifier) {
  const std::string dir = std::string(VESPANE_FIXTURES_DIR) + "/bundles/";
  struct Case {
    std::string path;
    std::optional<std::string> added;  // none: missingBundleID
  };
  // A path without a usable identifier gives one error, whether the bundle is absent, a plain
  // folder or damaged. Callers cannot tell from it which of these happened.
  const Case cases[] = {
      {dir + "Editor.app", "com.example.Editor"},  {dir + "NoIdentifier.app", std::nullopt},
      {dir + "EmptyIdentifier.app", std::nullopt}, {dir + "Broken.app", std::nullopt},
      {dir + "NoInfo.app", std::nullopt},          {dir, std::nullopt},  // a plain folder
      {dir + "Missing.app", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    host::MemoryDefaults defaults;
    TestBundles bundles;
    RuleStore store(defaults, bundles);
    int calls = 0;
    store.onChange = [&](const RuleSet&) { ++calls; };
    int observed = 0;
    store.addObserver([&] { ++observed; });

    // The return value is an error, so an empty optional means the rule was added.
    auto error = store.addApplicationAt(c.path);
    if (c.added) {
      EXPECT_FALSE(error);
      EXPECT_TRUE(store.rules().contains(AppRule(M::bundleID, *c.added)));
      EXPECT_EQ(calls, 1);
      EXPECT_EQ(storedRules(defaults), store.rules());
    } else {
      EXPECT_EQ(error, RuleStore::RuleError::missingBundleID);
      EXPECT_EQ(store.rules(), RuleStore::builtInRules());
      // Neither count can be negative, so a sum of zero proves that both stayed at zero.
      EXPECT_EQ(calls + observed, 0) << "a failed add told someone of a change";
      // Nothing was stored beforehand and loading does not write, so any value found here would
      // come from the failed add.
      EXPECT_TRUE(defaults.values().empty()) << "a failed add wrote to the defaults";
    }
  }
}

TEST(RuleStoreTest, MissingBundleIDIsDescribedByTheMainBundlesText) {
  host::MemoryDefaults defaults;
  TestBundles bundles;
  RuleStore store(defaults, bundles);
  EXPECT_EQ(store.describe(RuleStore::RuleError::missingBundleID),
            bundles.mainBundle()->localizedString("rule.error.missingBundleID"));
  // The comparison above would also pass if both texts were empty, which would leave the user with
  // a blank message.
  EXPECT_NE(store.describe(RuleStore::RuleError::missingBundleID), "");
}

TEST(RuleStoreTest, ReadsRulesFromDefaultsFilesOfEitherFormat) {
  // Both files must load as the same two rules, so the format of a defaults file makes no
  // difference to the store. The accented name also shows that text beyond ASCII survives either
  // one.
  for (const char* file : {"xml.plist", "binary.plist"}) {
    SCOPED_TRACE(file);
    std::string path = std::string(VESPANE_FIXTURES_DIR) + "/defaults/" + file;
    host::FileDefaults defaults(path);
    TestBundles bundles;
    RuleStore store(defaults, bundles);
    EXPECT_EQ(store.rules(), (RuleSet{AppRule(M::bundleID, "com.example.Editor"),
                                      AppRule(M::applicationName, "Caf\xC3\xA9")}));
  }
}

}  // namespace
}  // namespace vespane
