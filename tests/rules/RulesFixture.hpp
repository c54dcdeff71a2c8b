#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/DirectoryBundle.hpp"
#include "platform/Bundle.hpp"

namespace vespane {

// A main bundle whose string table a test can change while the program runs, as if the user
// switched the system language.
class TableBundle : public Bundle {
 public:
  std::map<std::string, std::string> table;

  std::string bundlePath() const override { return "/Applications/Vespane.app"; }
  std::optional<Dictionary> infoDictionary() const override { return std::nullopt; }
  std::string localizedString(const std::string& key) const override {
    auto it = table.find(key);
    return it == table.end() ? key : it->second;
  }
  std::optional<Image> image(const std::string&) const override { return std::nullopt; }
};

// Bundle folders on disk, with a table main bundle.
class TestBundles : public host::DirectoryBundles {
 public:
  TestBundles() : host::DirectoryBundles(makeMain()) {}

  static std::shared_ptr<Bundle> makeMain() {
    auto main = std::make_shared<TableBundle>();
    main->table = {{"rule.detail.applicationName", "Matched by name"},
                   {"rule.error.missingBundleID", "Not an application"}};
    return main;
  }
};

}  // namespace vespane
