#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Value.hpp"

namespace vespane {

// An image resource (NSImage): what the program needs of it is its name, size and whether it
// is drawn as a template (monochrome, tinted by the system).
struct Image {
  std::string name;
  double width = 0;
  double height = 0;
  bool isTemplate = false;
  friend bool operator==(const Image&, const Image&) = default;
};

// A bundle (NSBundle): a directory with Contents/Info.plist.
class Bundle {
 public:
  virtual ~Bundle() = default;
  virtual std::string bundlePath() const = 0;
  // The Info.plist dictionary; absent when there is none or it cannot be read.
  virtual std::optional<Dictionary> infoDictionary() const = 0;
  // CFBundleIdentifier when it is text.
  std::optional<std::string> bundleIdentifier() const;
  // The text for `key` in the default localized table; the key itself when the table lacks it.
  virtual std::string localizedString(const std::string& key) const = 0;
  // An image resource by name; absent when the bundle has none.
  virtual std::optional<Image> image(const std::string& name) const = 0;
};

class Bundles {
 public:
  virtual ~Bundles() = default;
  virtual std::shared_ptr<Bundle> mainBundle() = 0;
  // The bundle at a directory (NSBundle initWithURL:); none when no directory is there.
  virtual std::shared_ptr<Bundle> bundleAtPath(const std::string& path) = 0;
};

}  // namespace vespane
