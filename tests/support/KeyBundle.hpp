#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/Bundle.hpp"

namespace vespane::test {

// The program's main bundle as the tests see it: a text the table lacks shows as its key, so
// expectations name texts by key. A test may change the table while the program runs, as if the
// user switched the system language.
class KeyBundle : public Bundle {
 public:
  std::string path = "/Applications/Vespane.app";
  std::optional<Dictionary> info = Dictionary{{"CFBundleIdentifier", "app.vespane.Vespane"},
                                              {"CFBundleShortVersionString", "1.2.0"},
                                              {"CFBundleVersion", "42"}};
  std::map<std::string, std::string> strings;
  bool icon = true;

  std::string bundlePath() const override { return path; }
  std::optional<Dictionary> infoDictionary() const override { return info; }
  std::string localizedString(const std::string& key) const override {
    auto it = strings.find(key);
    return it == strings.end() ? key : it->second;
  }
  std::optional<Image> image(const std::string& name) const override {
    if (name != "MenuBarIcon" || !icon) return std::nullopt;
    return Image{"MenuBarIcon", 36, 36, false};
  }
};

}  // namespace vespane::test
