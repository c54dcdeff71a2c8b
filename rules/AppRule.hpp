#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>

namespace vespane {

class Workspace;
class Bundle;
class RunningApplication;

// One exception rule: an application that is never asked to quit, named by bundle identifier
// or by localized name. The value is kept as given (a decomposed name stays decomposed, as a
// person typed or stored it); rules compare exactly, letter case included, except that
// canonically equivalent Unicode texts are equal.
class AppRule {
 public:
  enum class Match { bundleID, applicationName };

  AppRule(Match match, std::string value);

  Match match() const { return match_; }
  const std::string& value() const { return value_; }

  // "bundleID:com.apple.Music", "applicationName:Bob".
  std::string id() const;
  // The installed application's file name without extension for a bundleID rule (the bundle
  // identifier when not installed); the value for an applicationName rule.
  std::string displayName(Workspace& workspace) const;
  // The bundle identifier for a bundleID rule; the "rule.detail.applicationName" text otherwise.
  std::string detail(const Bundle& mainBundle) const;

  friend bool operator==(const AppRule& a, const AppRule& b) {
    return a.match_ == b.match_ && a.canonical_ == b.canonical_;
  }

 private:
  friend struct AppRuleHash;

  Match match_;
  std::string value_;
  std::string canonical_;  // value_ in NFC: equality and the hash go by it
};

const char* matchText(AppRule::Match match);
// Parses "bundleID" or "applicationName", exactly.
std::optional<AppRule::Match> parseMatch(const std::string& text);
// Parses an `id`: "bundleID:VALUE" or "applicationName:VALUE".
std::optional<AppRule> parseRuleID(const std::string& id);

struct AppRuleHash {
  std::size_t operator()(const AppRule& rule) const;
};

using RuleSet = std::unordered_set<AppRule, AppRuleHash>;

// Compact JSON of one rule: {"match":…,"value":…}.
std::string encodeRule(const AppRule& rule);
// Absent unless the text is one object with a "match" of exactly "bundleID" or "applicationName"
// and a string "value", in either order; other members are ignored.
std::optional<AppRule> decodeRule(const std::string& json);

// Compact JSON: an array of {"match":…,"value":…} objects.
std::string encodeRules(const RuleSet& rules);
// Absent when the text is not an array of valid rule objects; one bad element fails the whole
// array. Equal elements collapse into one rule. `why`, when given, gets the reason of a failure
// ("not JSON", "rule 2 has the unknown match kind \"path\"").
std::optional<RuleSet> decodeRules(const std::string& json, std::string* why = nullptr);

// Exempt when the set holds the rule for the application's bundle identifier or for its
// localized name. An absent identifier or name skips its half of the test.
bool isExemptByRules(const std::optional<std::string>& bundleID,
                     const std::optional<std::string>& localizedName, const RuleSet& rules);

}  // namespace vespane
