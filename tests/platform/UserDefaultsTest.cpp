/*
 * Checks the typed reads that UserDefaults and Bundle offer on top of their virtual lookups. Small
 * in-memory subclasses supply the stored values, so boolForKey, dataForKey and bundleIdentifier
 * work from data held in the test. The bool and identifier tables build a fresh object per row,
 * while the data test overwrites one key to go from absent to text to data.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/Bundle.hpp"
#include "platform/UserDefaults.hpp"

namespace vespane {
namespace {

class MapDefaults : public UserDefaults {
 public:
  // An absent key gives nullopt, which keeps "nothing stored" distinct from a stored false or
  // empty text.
  std::optional<Value> object(const std::string& key) const override {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  void set(const std::string& key, const Value& value) override { values[key] = value; }
  void remove(const std::string& key) override { values.erase(key); }
  std::optional<std::string> keepAside(const std::string&) override { return std::nullopt; }
  std::map<std::string, Value> values;
};

TEST(UserDefaultsTest, BoolForKeyReadsAsNSUserDefaults) {
  struct Case {
    const char* name;
    std::optional<Value> stored;
    bool expected;
  };
  // Any nonzero number is true, so 0.5 must not be truncated to 0 first. Text is compared whole:
  // "yes" counts but "yes " with its blank does not, and "2" is false although the number 2 would
  // not be zero. An array is false even when it holds true.
  const Case cases[] = {
      {"absent", std::nullopt, false},
      {"true", Value(true), true},
      {"false", Value(false), false},
      {"integer 1", Value(1), true},
      {"integer -3", Value(-3), true},
      {"integer 0", Value(0), false},
      {"real 0.5", Value(0.5), true},
      {"real 0", Value(0.0), false},
      {"YES", Value("YES"), true},
      {"yes", Value("yes"), true},
      {"true text", Value("true"), true},
      {"TRUE text", Value("TRUE"), true},
      {"1 text", Value("1"), true},
      {"NO", Value("NO"), false},
      {"2 text", Value("2"), false},
      {"yes with a blank", Value("yes "), false},
      {"empty text", Value(""), false},
      {"data", Value(Data{1}), false},
      {"array", Value(Array{Value(true)}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapDefaults defaults;
    if (c.stored) defaults.set("k", *c.stored);
    EXPECT_EQ(defaults.boolForKey("k"), c.expected);
  }
}

TEST(UserDefaultsTest, DataForKeyOnlyForData) {
  MapDefaults defaults;
  EXPECT_FALSE(defaults.dataForKey("k"));
  defaults.set("k", Value("[]"));
  EXPECT_FALSE(defaults.dataForKey("k")) << "text is not data";
  // These are the same two bytes that were refused as text, so the stored kind decides and not the
  // content.
  defaults.set("k", Value(Data{'[', ']'}));
  EXPECT_EQ(defaults.dataForKey("k"), (Data{'[', ']'}));
}

TEST(UserDefaultsTest, ComesFromInfoWhenText) {
  // bundleIdentifier() is not overridden here, so the base class has to derive its answer from
  // what infoDictionary() returns.
  struct InfoBundle : Bundle {
    std::optional<Dictionary> info;
    std::string bundlePath() const override { return "/x.app"; }
    std::optional<Dictionary> infoDictionary() const override { return info; }
    std::string localizedString(const std::string& key) const override { return key; }
    std::optional<Image> image(const std::string&) const override { return std::nullopt; }
  };
  struct Case {
    const char* name;
    std::optional<Dictionary> info;
    std::optional<std::string> expected;
  };
  // An identifier of the wrong kind reads as absent, but an empty one comes back as an empty
  // string. Callers that need a usable identifier have to test for both.
  const Case cases[] = {
      {"no info", std::nullopt, std::nullopt},
      {"no key", Dictionary{{"CFBundleName", Value("X")}}, std::nullopt},
      {"not text", Dictionary{{"CFBundleIdentifier", Value(5)}}, std::nullopt},
      {"empty", Dictionary{{"CFBundleIdentifier", Value("")}}, std::string()},
      {"text", Dictionary{{"CFBundleIdentifier", Value("com.example.X")}}, "com.example.X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InfoBundle bundle;
    bundle.info = c.info;
    EXPECT_EQ(bundle.bundleIdentifier(), c.expected);
  }
}

}  // namespace
}  // namespace vespane
