/*
 * Reads a bundle folder from disk: its Info.plist, its PNG sizes and its localized strings.
 * Constructing a bundle loads the dictionary and the first string table that parses, so later text
 * lookups touch no file. Images are looked up on disk when asked for, and only their header is
 * interpreted.
 */
#include "host/DirectoryBundle.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "formats/PlistValue.hpp"
#include "host/FileContent.hpp"
#include "host/StringsFile.hpp"

namespace vespane::host {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  return FileContent::read(path.string()).bytes;
}

// Width and height in pixels from a PNG's header chunk.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(const std::string& bytes) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  // The header chunk follows the 8-byte signature: its length at 8, its type at 12, width at 16
  // and height at 20, hence the 24-byte minimum.
  if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 ||
      bytes.compare(12, 4, "IHDR") != 0) {
    return std::nullopt;
  }
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // Big-endian: 00 00 01 00 gives 256. The cast keeps bytes of 0x80 and above from
    // sign-extending over the higher bits.
    for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<std::uint8_t>(bytes[at + k]);
    return v;
  };
  return std::make_pair(be32(16), be32(20));
}

}  // namespace

std::optional<Dictionary> readInfoDictionary(const std::string& diskPath) {
  auto bytes = readFile(fs::path(diskPath) / "Contents" / "Info.plist");
  if (!bytes) return std::nullopt;
  auto value = formats::readPlist(*bytes);
  if (!value || !value->asDictionary()) return std::nullopt;
  return *value->asDictionary();
}

std::optional<Image> readImageResource(const std::string& diskPath, const std::string& name) {
  // A slash is refused so that the name stays a file directly in Resources.
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  const fs::path resources = fs::path(diskPath) / "Contents" / "Resources";
  const struct {
    const char* suffix;
    double scale;
  } variants[] = {{".png", 1.0}, {"@2x.png", 2.0}};
  for (const auto& variant : variants) {
    auto bytes = readFile(resources / (name + variant.suffix));
    if (!bytes) continue;
    auto size = pngSize(*bytes);
    if (!size) continue;
    // A 64 by 32 pixel @2x file gives 32 by 16 points.
    return Image{name, size->first / variant.scale, size->second / variant.scale, false};
  }
  return std::nullopt;
}

std::vector<std::string> localizations(const std::string& diskPath) {
  std::vector<std::string> out;
  std::error_code ec;
  // With ec passed, a missing Resources folder gives an empty range instead of an exception.
  for (const auto& entry :
       fs::directory_iterator(fs::path(diskPath) / "Contents" / "Resources", ec)) {
    const fs::path p = entry.path();
    if (p.extension() != ".lproj") continue;
    if (!fs::is_regular_file(p / "Localizable.strings", ec)) continue;
    out.push_back(p.stem().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// path_ is declared before diskPath_, so it is already set when an empty diskPath falls back to
// it.
DirectoryBundle::DirectoryBundle(std::string path, std::vector<std::string> languages,
                                 std::string diskPath)
    : path_(std::move(path)), diskPath_(diskPath.empty() ? path_ : std::move(diskPath)) {
  info_ = readInfoDictionary(diskPath_);
  for (const auto& language : languages) {
    const fs::path file = fs::path(diskPath_) / "Contents" / "Resources" / (language + ".lproj") /
                          "Localizable.strings";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) continue;
    auto result = readStringsFile(file.string());
    if (!result.ok()) continue;  // a broken table is no table, as on macOS
    table_ = std::move(result.table);
    language_ = language;
    break;
  }
}

// A key without an entry comes back unchanged, so with no table loaded each lookup returns its
// key.
std::string DirectoryBundle::localizedString(const std::string& key) const {
  auto it = table_.find(key);
  return it == table_.end() ? key : it->second;
}

std::optional<Image> DirectoryBundle::image(const std::string& name) const {
  return readImageResource(diskPath_, name);
}

DirectoryBundles::DirectoryBundles(std::shared_ptr<Bundle> main, std::vector<std::string> languages)
    : main_(std::move(main)), languages_(std::move(languages)) {}

// Each successful call builds a new bundle, which reads the folder's files afresh.
std::shared_ptr<Bundle> DirectoryBundles::bundleAtPath(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !fs::is_directory(path, ec)) return nullptr;
  return std::make_shared<DirectoryBundle>(path, languages_);
}

}  // namespace vespane::host
