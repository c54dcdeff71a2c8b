#include "formats/PlistDocument.hpp"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "formats/PlistNode.hpp"
#include "formats/Utf8.hpp"

namespace vespane::formats {

namespace {

// Whether XML can carry `text` so that a reader gets back the same characters.
bool xmlHolds(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n') return false;
    // U+FFFE and U+FFFF are not XML characters.
    if (c == 0xEF && i + 2 < text.size() && static_cast<std::uint8_t>(text[i + 1]) == 0xBF &&
        (static_cast<std::uint8_t>(text[i + 2]) & 0xFE) == 0xBE) {
      return false;
    }
  }
  return true;
}

// Whether every text in the tree, keys included, passes `test`.
bool everyText(plist_t node, bool (*test)(std::string_view), int depth = 0) {
  if (node == nullptr || depth > 256) return true;
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      std::uint64_t length = 0;
      const char* s = plist_get_string_ptr(node, &length);
      return s == nullptr || test(std::string_view(s, length));
    }
    case PLIST_ARRAY: {
      const std::uint32_t n = plist_array_get_size(node);
      for (std::uint32_t i = 0; i < n; ++i) {
        if (!everyText(plist_array_get_item(node, i), test, depth + 1)) return false;
      }
      return true;
    }
    case PLIST_DICT:
      return eachMember(node, [&](std::string_view key, plist_t item) {
        return test(key) && everyText(item, test, depth + 1);
      });
    default:
      return true;
  }
}

}  // namespace

bool holdsOnlyUtf8(plist_t node) {
  return everyText(node, isWellFormedUtf8);
}

PlistDocument::PlistDocument() : root_(plist_new_dict()) {}

PlistDocument::PlistDocument(void* root, Format format) : root_(root), format_(format) {}

PlistDocument::PlistDocument(PlistDocument&& other) noexcept
    : root_(std::exchange(other.root_, plist_new_dict())), format_(other.format_) {}

PlistDocument& PlistDocument::operator=(PlistDocument&& other) noexcept {
  std::swap(root_, other.root_);
  std::swap(format_, other.format_);
  return *this;
}

PlistDocument::~PlistDocument() {
  plist_free(static_cast<plist_t>(root_));
}

std::optional<PlistDocument> PlistDocument::read(std::string_view bytes) {
  PlistPtr root = parsePlist(bytes);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;
  // Every entry must be one the program could read; a document nested deeper than any real
  // file is refused whole.
  if (!valueFromNode(static_cast<plist_t>(root.get()))) return std::nullopt;
  if (!holdsOnlyUtf8(static_cast<plist_t>(root.get()))) return std::nullopt;
  const bool binary = plist_is_binary(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return PlistDocument(root.release(), binary ? Format::binary : Format::xml);
}

std::optional<Value> PlistDocument::object(const std::string& key) const {
  plist_t node = plist_dict_get_item(static_cast<plist_t>(root_), key.c_str());
  if (node == nullptr) return std::nullopt;
  return valueFromNode(node);
}

Dictionary PlistDocument::values() const {
  auto value = valueFromNode(static_cast<plist_t>(root_));
  if (!value || !value->asDictionary()) return {};
  return *value->asDictionary();
}

bool PlistDocument::set(const std::string& key, const Value& value) {
  PlistPtr node = nodeFromValue(value);
  if (!node) return false;
  plist_dict_set_item(static_cast<plist_t>(root_), key.c_str(), node.release());
  return true;
}

void PlistDocument::remove(const std::string& key) {
  plist_dict_remove_item(static_cast<plist_t>(root_), key.c_str());
}

std::string PlistDocument::write() const {
  const auto root = static_cast<plist_t>(root_);
  const bool xml = format_ == Format::xml && everyText(root, xmlHolds);
  char* bytes = nullptr;
  std::uint32_t length = 0;
  if (xml) {
    plist_to_xml(root, &bytes, &length);
  } else {
    plist_to_bin(root, &bytes, &length);
  }
  std::string out = bytes ? std::string(bytes, length) : std::string();
  if (bytes) xml ? plist_to_xml_free(bytes) : plist_to_bin_free(bytes);
  return out;
}

}  // namespace vespane::formats
