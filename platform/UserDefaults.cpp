/*
 * Typed reads over object(): each fetches the stored value once and interprets that copy, so a
 * missing key and an unsuitable kind end alike, in false or none.
 */
#include "platform/UserDefaults.hpp"

#include <cctype>

namespace vespane {

namespace {

bool equalsIgnoringCase(const std::string& text, const char* word) {
  std::size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  }
  // The word is used up here, so longer text such as "yesterday" fails against "yes"; shorter text
  // already failed above.
  return i == text.size();
}

}  // namespace

bool UserDefaults::boolForKey(const std::string& key) const {
  auto value = object(key);
  if (!value) return false;
  if (auto b = value->asBool()) return *b;
  if (auto n = value->asNumber()) return *n != 0;
  if (auto s = value->asString()) {
    return equalsIgnoringCase(*s, "yes") || equalsIgnoringCase(*s, "true") || *s == "1";
  }
  return false;
}

std::optional<Data> UserDefaults::dataForKey(const std::string& key) const {
  auto value = object(key);
  if (!value) return std::nullopt;
  if (auto d = value->asData()) return *d;
  return std::nullopt;
}

}  // namespace vespane
