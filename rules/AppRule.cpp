#include "rules/AppRule.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <charconv>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/Bundle.hpp"
#include "platform/Utf8.hpp"
#include "platform/Workspace.hpp"

namespace vespane {

namespace {

constexpr const char* kBundleIDText = "bundleID";
constexpr const char* kApplicationNameText = "applicationName";

// Ill-formed UTF-8 becomes U+FFFD, as a Swift String decoding the same bytes would, so every
// stored value can be written as JSON.
std::string wellFormed(std::string value) {
  if (value.size() <= static_cast<size_t>(INT32_MAX) && isWellFormedUtf8(value)) return value;
  std::string out;
  icu::UnicodeString::fromUTF8(value).toUTF8String(out);
  return out;
}

// The NFC form of well-formed text: canonically equivalent texts become byte-equal, so equality
// and the hash agree with canonical equivalence.
std::string toNFC(const std::string& value) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return value;
  // Nearly every value is already NFC; this check costs no allocation.
  if (value.size() <= static_cast<size_t>(INT32_MAX) &&
      nfc->isNormalizedUTF8(icu::StringPiece(value.data(), static_cast<int32_t>(value.size())),
                            status) &&
      U_SUCCESS(status)) {
    return value;
  }
  status = U_ZERO_ERROR;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(value);
  icu::UnicodeString normalized = nfc->normalize(text, status);
  if (U_FAILURE(status)) normalized = text;
  std::string out;
  normalized.toUTF8String(out);
  return out;
}

}  // namespace

AppRule::AppRule(Match match, std::string value)
    : match_(match), value_(wellFormed(std::move(value))), canonical_(toNFC(value_)) {}

std::string AppRule::id() const {
  return std::string(matchText(match_)) + ":" + value_;
}

std::string AppRule::displayName(Workspace& workspace) const {
  if (match_ == Match::applicationName) return value_;
  std::optional<std::string> location = workspace.urlForApplicationWithBundleIdentifier(value_);
  if (!location) return value_;
  // Last path component without its extension, as NSURL and NSString give it:
  // "/Applications/Spotify.app/" is "Spotify"; a leading dot is a name, not an extension.
  std::string_view path = *location;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (auto slash = path.rfind('/'); slash != std::string_view::npos && path.size() > 1) {
    path.remove_prefix(slash + 1);
  }
  if (auto dot = path.rfind('.'); dot != std::string_view::npos && dot > 0) {
    path = path.substr(0, dot);
  }
  return std::string(path);
}

std::string AppRule::detail(const Bundle& mainBundle) const {
  if (match_ == Match::bundleID) return value_;
  return mainBundle.localizedString("rule.detail.applicationName");
}

const char* matchText(AppRule::Match match) {
  return match == AppRule::Match::bundleID ? kBundleIDText : kApplicationNameText;
}

std::optional<AppRule::Match> parseMatch(const std::string& text) {
  if (text == kBundleIDText) return AppRule::Match::bundleID;
  if (text == kApplicationNameText) return AppRule::Match::applicationName;
  return std::nullopt;
}

std::optional<AppRule> parseRuleID(const std::string& id) {
  auto colon = id.find(':');
  if (colon == std::string::npos) return std::nullopt;
  auto match = parseMatch(id.substr(0, colon));
  if (!match) return std::nullopt;
  return AppRule(*match, id.substr(colon + 1));
}

std::size_t AppRuleHash::operator()(const AppRule& rule) const {
  std::size_t seed = std::hash<std::string_view>{}(matchText(rule.match()));
  std::size_t value = std::hash<std::string>{}(rule.canonical_);
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

namespace {

using nlohmann::json;

json ruleToJson(const AppRule& rule) {
  return json{{"match", matchText(rule.match())}, {"value", rule.value()}};
}

std::optional<AppRule> ruleFromJson(const json& object) {
  if (!object.is_object()) return std::nullopt;
  auto match = object.find("match");
  auto value = object.find("value");
  if (match == object.end() || !match->is_string()) return std::nullopt;
  if (value == object.end() || !value->is_string()) return std::nullopt;
  auto kind = parseMatch(match->get_ref<const std::string&>());
  if (!kind) return std::nullopt;
  return AppRule(*kind, value->get<std::string>());
}

// The parser fails a whole document on a number too large for a double ("1e400"), even in a
// member the decoder never looks at. Such numbers are replaced by 0 first: only strings ("match",
// "value") are ever read, so no decoded rule can change.
std::string withoutHugeNumbers(const std::string& text) {
  std::string out;
  bool inString = false;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) continue;
    std::size_t end = i + 1;
    while (end < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
            text[end] == 'e' || text[end] == 'E' || text[end] == '+' || text[end] == '-')) {
      ++end;
    }
    double number = 0;
    if (std::from_chars(text.data() + i, text.data() + end, number).ec ==
        std::errc::result_out_of_range) {
      out.append(text, copied, i - copied);
      out += '0';
      copied = end;
    }
    i = end - 1;
  }
  if (copied == 0) return text;
  out.append(text, copied, std::string::npos);
  return out;
}

json parseJson(const std::string& text) {
  return json::parse(withoutHugeNumbers(text), nullptr, /*allow_exceptions=*/false);
}

}  // namespace

std::string encodeRule(const AppRule& rule) {
  return ruleToJson(rule).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<AppRule> decodeRule(const std::string& text) {
  return ruleFromJson(parseJson(text));
}

std::string encodeRules(const RuleSet& rules) {
  json array = json::array();
  for (const AppRule& rule : rules) array.push_back(ruleToJson(rule));
  // Values are well-formed UTF-8 by construction; replacing is only a guard so that writing
  // never throws.
  return array.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<RuleSet> decodeRules(const std::string& text, std::string* why) {
  auto fail = [why](std::string reason) -> std::optional<RuleSet> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  if (!isWellFormedUtf8(text)) return fail("not UTF-8 text");
  json array = parseJson(text);
  if (array.is_discarded()) return fail("not JSON");
  if (!array.is_array()) return fail("JSON, but not a list of rules");
  RuleSet rules;
  rules.reserve(array.size());
  for (std::size_t i = 0; i < array.size(); ++i) {
    const json& element = array[i];
    auto rule = ruleFromJson(element);
    if (!rule) {
      // A later version may know more kinds; say which one, so the person sees why.
      auto match = element.is_object() ? element.find("match") : element.end();
      if (element.is_object() && match != element.end() && match->is_string() &&
          !parseMatch(match->get_ref<const std::string&>())) {
        return fail("rule " + std::to_string(i + 1) + " has the unknown match kind \"" +
                    match->get<std::string>() + "\"");
      }
      return fail("rule " + std::to_string(i + 1) + " is not a rule");
    }
    rules.insert(std::move(*rule));
  }
  return rules;
}

bool isExemptByRules(const std::optional<std::string>& bundleID,
                     const std::optional<std::string>& localizedName, const RuleSet& rules) {
  if (bundleID && rules.contains(AppRule(AppRule::Match::bundleID, *bundleID))) return true;
  return localizedName && rules.contains(AppRule(AppRule::Match::applicationName, *localizedName));
}

}  // namespace vespane
