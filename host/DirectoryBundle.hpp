#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/StringsTable.hpp"
#include "platform/Bundle.hpp"

namespace vespane::host {

// The Info.plist dictionary of the bundle folder at `diskPath` (XML or binary); none when the
// file is missing, unreadable, or not a dictionary.
std::optional<Dictionary> readInfoDictionary(const std::string& diskPath);

// An image resource of a bundle folder: Contents/Resources/NAME.png (its size in pixels is its size
// in points) or, failing that, NAME@2x.png (half its pixel size). Never a template: the caller
// marks it so, as the program does with setTemplate.
std::optional<Image> readImageResource(const std::string& diskPath, const std::string& name);

// The .lproj languages of a bundle folder that hold a Localizable.strings, sorted.
std::vector<std::string> localizations(const std::string& diskPath);

// A bundle (NSBundle) over a folder. The Info.plist and the string table are read once, at
// construction, as NSBundle caches them.
class DirectoryBundle : public Bundle {
 public:
  // `languages`: the preferred localizations, best first; the first one with a readable
  // Localizable.strings is the table. `diskPath` is where the folder really is when that differs
  // from the path the bundle reports (a scenario's sandbox).
  DirectoryBundle(std::string path, std::vector<std::string> languages,
                  std::string diskPath = std::string());

  std::string bundlePath() const override { return path_; }
  std::optional<Dictionary> infoDictionary() const override { return info_; }
  std::string localizedString(const std::string& key) const override;
  std::optional<Image> image(const std::string& name) const override;

  // The localization whose table was loaded, if any.
  const std::optional<std::string>& language() const { return language_; }

 private:
  std::string path_;
  std::string diskPath_;
  std::optional<Dictionary> info_;
  std::optional<std::string> language_;
  formats::StringsTable table_;
};

// Bundles at arbitrary paths, plus a given main bundle. A bundle opens when its folder exists.
class DirectoryBundles : public Bundles {
 public:
  explicit DirectoryBundles(std::shared_ptr<Bundle> main,
                            std::vector<std::string> languages = {"en"});

  std::shared_ptr<Bundle> mainBundle() override { return main_; }
  std::shared_ptr<Bundle> bundleAtPath(const std::string& path) override;

 private:
  std::shared_ptr<Bundle> main_;
  std::vector<std::string> languages_;
};

}  // namespace vespane::host
