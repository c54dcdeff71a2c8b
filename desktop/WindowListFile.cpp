#include "desktop/WindowListFile.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "formats/PlistValue.hpp"

namespace vespane::desktop {

namespace {

// Far above any real list (a few hundred windows take a few hundred kilobytes).
constexpr std::streamoff kMaxBytes = 16 << 20;

}  // namespace

WindowListFile readWindowListFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {std::nullopt, "no file " + path};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, "cannot open " + path};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return {std::nullopt, "cannot read " + path};
  if (size > kMaxBytes) return {std::nullopt, path + " is too large for a window list"};
  in.seekg(0, std::ios::beg);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), size)) return {std::nullopt, "cannot read " + path};
  std::optional<Value> root = formats::readPlist(bytes);
  if (!root) return {std::nullopt, path + " is not a property list"};
  const Array* entries = root->asArray();
  if (!entries) return {std::nullopt, path + " does not hold an array of windows"};
  return {*entries, {}};
}

}  // namespace vespane::desktop
