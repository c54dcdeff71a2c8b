#include "desktop/WindowListFile.hpp"

#include "formats/PlistValue.hpp"
#include "host/FileContent.hpp"

namespace vespane::desktop {

namespace {

// Far above any real list (a few hundred windows take a few hundred kilobytes).
constexpr std::size_t kMaxBytes = 16 << 20;

}  // namespace

WindowListFile readWindowListFile(const std::string& path) {
  auto content = host::FileContent::read(path, kMaxBytes);
  if (!content.bytes) return {std::nullopt, "cannot read " + path + ": " + content.error};
  std::optional<Value> root = formats::readPlist(*content.bytes);
  if (!root) return {std::nullopt, path + " is not a property list"};
  const Array* entries = root->asArray();
  if (!entries) return {std::nullopt, path + " does not hold an array of windows"};
  return {*entries, {}};
}

}  // namespace vespane::desktop
