/*
 * Holds the exception rules in memory and mirrors them to the defaults as JSON bytes. The
 * constructor loads them once; after that each change goes through setRules, which addApplication
 * and reset call and addApplicationAt reaches through addApplication. unreadable_ ties loading to
 * writing: while it is set, the defaults may still hold a value that failed to decode, and
 * setRules must have it kept aside before it writes.
 */
#include "rules/RuleStore.hpp"

#include <algorithm>

#include "platform/Bundle.hpp"
#include "platform/UserDefaults.hpp"

namespace vespane {

namespace {

constexpr const char* kRulesKey = RuleStore::kDefaultsKey;

// The result starts the reason kept in unreadable_: a stored array gives "an array, not data". The
// constructor asks for it only once asData has given nothing.
const char* kindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::boolean:
      return "a Boolean";
    case Value::Kind::integer:
    case Value::Kind::real:
      return "a number";
    case Value::Kind::string:
      return "a string";
    case Value::Kind::array:
      return "an array";
    case Value::Kind::dictionary:
      return "a dictionary";
    case Value::Kind::date:
      return "a date";
    default:
      return "a value";
  }
}

}  // namespace

RuleStore::RuleStore(UserDefaults& defaults, Bundles& bundles, std::optional<Logger> logger)
    : defaults_(defaults), bundles_(bundles), logger_(std::move(logger)) {
  // Anything unusable falls back to the built-in rules, and the stored value is left as it is
  // until the first change. An empty stored set is the user's choice and stays empty.
  std::optional<RuleSet> stored;
  if (std::optional<Value> value = defaults_.object(kRulesKey)) {
    if (const Data* data = value->asData()) {
      std::string why;
      stored = decodeRules(std::string(data->begin(), data->end()), &why);
      if (!stored) unreadable_ = why;
    } else {
      unreadable_ = std::string(kindName(value->kind())) + ", not data";
    }
  }
  // Tests whether decoding gave a set, not whether the set has rules: a stored "[]" wins over the
  // built-in rules, a missing or undecodable value does not.
  rules_ = stored ? std::move(*stored) : builtInRules();
}

void RuleStore::setRules(RuleSet rules) {
  // Observers may add or remove observers while being told; tell the ones present now.
  auto observers = observers_;
  // rules_ still holds the old set here. An observer removed during this round is still called,
  // since the walk is over the copy.
  for (auto& [token, willChange] : observers) willChange();
  rules_ = std::move(rules);
  bool store = true;
  // Must come before the write below, which would replace the undecodable value. When keepAside
  // fails, unreadable_ stays set, so the next write tries again; until one succeeds the new rules
  // live in memory.
  if (unreadable_) {
    std::optional<std::string> kept = defaults_.keepAside(kRulesKey);
    if (!kept) {
      store = false;
      log("rules not stored: the stored list could not be read (" + *unreadable_ +
          ") nor kept aside");
    } else {
      if (!kept->empty()) {
        log("rules kept aside: the stored list could not be read (" + *unreadable_ +
            "); it is kept at " + *kept);
      }
      unreadable_.reset();
    }
  }
  if (store) {
    std::string json = encodeRules(rules_);
    defaults_.set(kRulesKey, Value(Data(json.begin(), json.end())));
  }
  // A copy: the listener may replace itself.
  if (auto listener = onChange) listener(rules_);
}

std::optional<std::string> RuleStore::reset() {
  // keepAside runs first, so a failure returns before the rules change or anyone is told. Clearing
  // unreadable_ then stops setRules from keeping the same value aside a second time.
  std::optional<std::string> kept = defaults_.keepAside(kRulesKey);
  if (!kept) return std::nullopt;
  unreadable_.reset();
  setRules(builtInRules());
  return kept;
}

void RuleStore::log(const std::string& message) const {
  if (!logger_) return;
  // The message is the record's format: a percent sign in a path stays itself.
  std::string format;
  for (char c : message) {
    format += c;
    if (c == '%') format += '%';
  }
  logger_->info(format);
}

int RuleStore::addObserver(std::function<void()> willChange) {
  // Tokens count up from 1 and are not reused, so removing with an old token cannot hit a later
  // observer.
  int token = nextObserver_++;
  observers_.emplace_back(token, std::move(willChange));
  return token;
}

void RuleStore::removeObserver(int token) {
  std::erase_if(observers_, [token](const auto& entry) { return entry.first == token; });
}

void RuleStore::addApplication(const std::string& bundleID) {
  RuleSet copy = rules_;
  copy.insert(AppRule(AppRule::Match::bundleID, bundleID));
  // Stored and reported even when the rule was already there.
  setRules(std::move(copy));
}

std::optional<RuleStore::RuleError> RuleStore::addApplicationAt(const std::string& path) {
  std::shared_ptr<Bundle> bundle = bundles_.bundleAtPath(path);
  if (!bundle) return RuleError::missingBundleID;
  std::optional<std::string> identifier = bundle->bundleIdentifier();
  // An empty identifier counts as missing; otherwise it would become a rule with an empty value.
  if (!identifier || identifier->empty()) return RuleError::missingBundleID;
  addApplication(*identifier);
  return std::nullopt;
}

RuleSet RuleStore::builtInRules() {
  using M = AppRule::Match;
  static constexpr std::pair<M, const char*> kBuiltIn[] = {
      {M::bundleID, "com.tencent.xinWeChat"},
      {M::bundleID, "com.tencent.qq"},
      {M::bundleID, "com.tencent.qqmusic"},
      {M::bundleID, "com.spotify.client"},
      {M::bundleID, "com.apple.Music"},
      {M::bundleID, "com.meta.Telegram"},
      {M::bundleID, "com.netease.163music"},
      {M::applicationName, "OrbStack"},
      {M::applicationName, "QQ"},
      {M::applicationName, "QQMusic"},
      {M::applicationName, "WeType"},
      {M::applicationName, "Hammerspoon"},
      {M::applicationName, "Swish"},
      {M::applicationName, "Bob"},
      {M::applicationName, "Ice"},
      {M::applicationName, "PopClip"},
      {M::applicationName, "ZeroTier"},
      {M::applicationName, "ClashX Meta"},
      {M::applicationName, "v2rayN"},
      {M::applicationName, "ClashX Pro"},
      {M::applicationName, "Longshot"},
      {M::applicationName, "BetterTouchTool"},
      {M::applicationName, "DingTalk"},
  };
  RuleSet rules;
  for (const auto& [match, value] : kBuiltIn) rules.insert(AppRule(match, value));
  return rules;
}

std::string RuleStore::describe(RuleError /*missingBundleID, the only one*/) const {
  // Without a main bundle to look it up in, the key itself is the text.
  const char* key = "rule.error.missingBundleID";
  std::shared_ptr<Bundle> main = bundles_.mainBundle();
  return main ? main->localizedString(key) : std::string(key);
}

}  // namespace vespane
