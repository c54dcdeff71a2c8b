#include "formats/PlistDocument.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "formats/BinaryPlistTable.hpp"
#include "formats/PlistNode.hpp"
#include "platform/Utf8.hpp"

namespace vespane::formats {

namespace {

// Whether XML can carry `text` so that a reader gets back the same characters (a carriage return
// as a character reference).
bool xmlHolds(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    // U+FFFE and U+FFFF are not XML characters.
    if (c == 0xEF && i + 2 < text.size() && static_cast<std::uint8_t>(text[i + 1]) == 0xBF &&
        (static_cast<std::uint8_t>(text[i + 2]) & 0xFE) == 0xBE) {
      return false;
    }
  }
  return true;
}

// Walks the tree depth first, dictionary members in libplist's order: `key` sees each member's
// key, `leaf` every node that is neither an array nor a dictionary, while both return true.
// Nodes deeper than `limit` levels are not visited. False when a visit said stop.
template <typename Key, typename Leaf>
bool walk(plist_t node, const Key& key, const Leaf& leaf, int limit, int depth = 0) {
  if (node == nullptr || depth > limit) return true;
  switch (plist_get_node_type(node)) {
    case PLIST_ARRAY: {
      const std::uint32_t n = plist_array_get_size(node);
      for (std::uint32_t i = 0; i < n; ++i) {
        if (!walk(plist_array_get_item(node, i), key, leaf, limit, depth + 1)) return false;
      }
      return true;
    }
    case PLIST_DICT:
      return eachMember(node, [&](std::string_view k, plist_t item) {
        return key(k) && walk(item, key, leaf, limit, depth + 1);
      });
    default:
      return leaf(node);
  }
}

constexpr auto kAnyKey = [](std::string_view) { return true; };

// Whether every text in the tree, keys included, passes `test`.
bool everyText(plist_t node, bool (*test)(std::string_view)) {
  return walk(
      node, test,
      [test](plist_t leaf) {
        if (plist_get_node_type(leaf) != PLIST_STRING) return true;
        std::uint64_t length = 0;
        const char* s = plist_get_string_ptr(leaf, &length);
        return s == nullptr || test(std::string_view(s, length));
      },
      256);
}

// Whether an integer's decimal text lies outside what a 64-bit node holds: below -2^63 or above
// 2^64-1. libplist clamps such a number as it reads it.
bool beyondSixtyFourBits(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  const std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
  return text.size() > limit.size() || (text.size() == limit.size() && text > limit);
}

// The members of the root dictionary of an XML property list (by their place, from 0) that hold
// an integer libplist cannot read exactly. Content never holds a raw '<', so tags are found by it.
std::vector<std::size_t> xmlInexactMembers(std::string_view xml) {
  std::vector<std::size_t> members;
  int depth = 0;  // of dict and array elements
  std::size_t keys = 0;
  for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
    const std::string_view rest = xml.substr(at);
    if (rest.starts_with("<![CDATA[")) {
      at = xml.find("]]>", at);
      if (at == std::string_view::npos) break;
    } else if (rest.starts_with("<!--")) {
      at = xml.find("-->", at);
      if (at == std::string_view::npos) break;
    } else if (rest.starts_with("<dict>") || rest.starts_with("<array>")) {
      ++depth;
    } else if (rest.starts_with("</dict>") || rest.starts_with("</array>")) {
      --depth;
    } else if (rest.starts_with("<key>") && depth == 1) {
      ++keys;
    } else if (rest.starts_with("<integer>") && depth >= 1 && keys > 0) {
      const std::size_t end = rest.find('<', 9);
      if (beyondSixtyFourBits(rest.substr(9, end == std::string_view::npos ? 0 : end - 9)) &&
          (members.empty() || members.back() != keys - 1)) {
        members.push_back(keys - 1);
      }
    }
  }
  return members;
}

// What a walk of a binary property list finds that libplist reads wrongly.
struct BinaryFindings {
  std::vector<std::size_t> inexactMembers;  // of the root dictionary, by place
  // Every integer in the order of a depth-first walk; a 16-byte one that fits 64 signed bits and
  // is negative carries its value (libplist reads it as unsigned), others none.
  std::vector<std::optional<std::int64_t>> integers;
};

BinaryFindings scanBinary(std::string_view bytes) {
  BinaryFindings found;
  const auto opened = BinaryPlistTable::open(bytes);
  if (!opened) return found;
  const BinaryPlistTable& t = *opened;
  const std::size_t refSize = t.refSize();
  // Returns whether the object (or anything in it) cannot be kept exactly.
  auto visit = [&](auto& self, std::uint64_t object, int depth) -> bool {
    std::uint64_t offset = 0;
    if (depth > 300 || !t.offsetOf(object, offset)) return false;
    const int type = t.byteAt(offset) >> 4;
    if (type == 0x1) {
      const std::size_t width = std::size_t{1} << (t.byteAt(offset) & 0x0F);
      std::uint64_t hi = 0, lo = 0;
      if (width != 16) {
        found.integers.emplace_back();
        return false;
      }
      if (!t.readBE(offset + 1, 8, hi) || !t.readBE(offset + 9, 8, lo)) return false;
      const bool negative64 = hi == ~std::uint64_t{0} && (lo >> 63) == 1;
      found.integers.push_back(
          negative64 ? std::optional<std::int64_t>(static_cast<std::int64_t>(lo)) : std::nullopt);
      return !(hi == 0 || negative64);
    }
    std::uint64_t count = 0;
    std::size_t start = 0;
    if (type == 0x6) {  // UTF-16 text: a lone surrogate is read as empty text
      if (!t.sized(offset, count, start) || !t.fits(start, count, 2)) return false;
      for (std::uint64_t k = 0; k < count; ++k) {
        const unsigned unit = t.byteAt(start + 2 * k) << 8 | t.byteAt(start + 2 * k + 1);
        if (unit >= 0xD800 && unit < 0xDC00 && k + 1 < count) {
          const unsigned next = t.byteAt(start + 2 * k + 2) << 8 | t.byteAt(start + 2 * k + 3);
          if (next >= 0xDC00 && next < 0xE000) {
            ++k;
            continue;
          }
        }
        if (unit >= 0xD800 && unit < 0xE000) return true;
      }
      return false;
    }
    if (type != 0xA && type != 0xD) return false;
    if (!t.sized(offset, count, start) || !t.fits(start, count, refSize * (type == 0xD ? 2 : 1))) {
      return false;
    }
    bool inexact = false;
    const std::size_t values = type == 0xD ? count : 0;  // a dictionary's keys come first
    for (std::uint64_t k = 0; k < count; ++k) {
      std::uint64_t ref = 0;
      if (type == 0xD && t.readBE(start + k * refSize, refSize, ref) &&
          self(self, ref, depth + 1)) {
        inexact = true;  // a key
      }
      if (t.readBE(start + (values + k) * refSize, refSize, ref) && self(self, ref, depth + 1)) {
        inexact = true;
        if (depth == 0) found.inexactMembers.push_back(k);
      }
    }
    return inexact;
  };
  visit(visit, t.topObject(), 0);
  return found;
}

// The integer nodes of a tree in the order of a depth-first walk (dictionary members in order).
void collectIntegers(plist_t node, std::vector<plist_t>& out) {
  walk(
      node, kAnyKey,
      [&](plist_t leaf) {
        if (plist_get_node_type(leaf) == PLIST_UINT) out.push_back(leaf);
        return true;
      },
      300);
}

// The real nodes of a tree in the order libplist writes them.
void collectReals(plist_t node, std::vector<double>& out) {
  walk(
      node, kAnyKey,
      [&](plist_t leaf) {
        if (plist_get_node_type(leaf) == PLIST_REAL) {
          double d = 0;
          plist_get_real_val(leaf, &d);
          out.push_back(d);
        }
        return true;
      },
      300);
}

// libplist's XML as a strict reader needs it to get every value back: a year before 1000 with
// its four digits, the sign of a negative zero, a carriage return as a character reference
// (read raw, it would become a newline).
std::string exactXml(plist_t root, std::string_view xml) {
  std::vector<double> reals;
  collectReals(root, reals);
  std::string out;
  out.reserve(xml.size());
  std::size_t real = 0;
  for (std::size_t i = 0; i < xml.size(); ++i) {
    const std::string_view rest = xml.substr(i);
    if (rest.starts_with("<date>")) {
      out += "<date>";
      i += 6;
      const std::size_t digits = xml.substr(i).find_first_not_of("0123456789");
      if (digits != std::string_view::npos && digits > 0 && digits < 4) out.append(4 - digits, '0');
      --i;
    } else if (rest.starts_with("<real>")) {
      out += "<real>";
      i += 5;
      if (real < reals.size() && reals[real] == 0 && std::signbit(reals[real]) &&
          i + 1 < xml.size() && xml[i + 1] != '-') {
        out += '-';
      }
      ++real;
    } else if (xml[i] == '\r') {
      out += "&#13;";
    } else {
      out += xml[i];
    }
  }
  return out;
}

}  // namespace

bool holdsOnlyUtf8(plist_t node) {
  return everyText(node, isWellFormedUtf8);
}

void PlistFree::operator()(void* node) const {
  plist_free(node);
}

PlistDocument::PlistDocument() : root_(plist_new_dict()) {}

PlistDocument::PlistDocument(PlistPtr root, Format format)
    : root_(std::move(root)), format_(format) {}

std::optional<PlistDocument> PlistDocument::read(std::string_view bytes, std::string* why) {
  auto fail = [why](const char* reason) -> std::optional<PlistDocument> {
    if (why) *why = reason;
    return std::nullopt;
  };
  PlistPtr root = parsePlist(bytes);
  if (!root)
    return fail(bytes.empty() ? "an empty file, not a property list" : "not a property list");
  switch (plist_get_node_type(root.get())) {
    case PLIST_DICT:
      break;
    case PLIST_ARRAY:
      return fail("a property list whose root is an array, not a dictionary");
    default:
      return fail("a property list whose root is a single value, not a dictionary");
  }
  // Every entry must be one the program could read; a document nested deeper than any real
  // file is refused whole.
  if (!valueFromNode(root.get())) {
    return fail("a property list nested more than 256 levels deep, more than this program reads");
  }
  if (!holdsOnlyUtf8(root.get())) {
    return fail("a property list with text that is not UTF-8");
  }
  const bool binary = plist_is_binary(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  PlistDocument document(std::move(root), binary ? Format::binary : Format::xml);
  const auto rootNode = document.root_.get();
  std::vector<std::size_t> inexact;
  if (binary) {
    BinaryFindings found = scanBinary(bytes);
    std::vector<plist_t> integers;
    collectIntegers(rootNode, integers);
    if (integers.size() == found.integers.size()) {
      for (std::size_t i = 0; i < integers.size(); ++i) {
        // Eight bytes: libplist then reads and writes the pattern as signed.
        if (found.integers[i]) {
          plist_set_uint_val(integers[i], static_cast<std::uint64_t>(*found.integers[i]));
        }
      }
    }
    inexact = std::move(found.inexactMembers);
  } else {
    inexact = xmlInexactMembers(bytes);
  }
  std::size_t place = 0;
  eachMember(rootNode, [&](std::string_view key, plist_t) {
    if (std::find(inexact.begin(), inexact.end(), place++) != inexact.end()) {
      document.inexact_.emplace_back(key);
    }
    return true;
  });
  return document;
}

std::optional<Value> PlistDocument::object(const std::string& key) const {
  plist_t node = plist_dict_get_item(root_.get(), key.c_str());
  if (node == nullptr) return std::nullopt;
  return valueFromNode(node);
}

bool PlistDocument::contains(const std::string& key) const {
  return plist_dict_get_item(root_.get(), key.c_str()) != nullptr;
}

Dictionary PlistDocument::values() const {
  auto value = valueFromNode(root_.get());
  if (!value || !value->asDictionary()) return {};
  return *value->asDictionary();
}

bool PlistDocument::set(const std::string& key, const Value& value) {
  PlistPtr node = nodeFromValue(value);
  // The key is text the file holds like any other.
  if (!node || !nodeFromValue(Value(key))) return false;
  plist_dict_set_item(root_.get(), key.c_str(), node.release());
  std::erase(inexact_, key);
  return true;
}

void PlistDocument::remove(const std::string& key) {
  plist_dict_remove_item(root_.get(), key.c_str());
  std::erase(inexact_, key);
}

PlistDocument PlistDocument::only(const std::string& key) const {
  PlistPtr dict(plist_new_dict());
  if (plist_t node = plist_dict_get_item(root_.get(), key.c_str())) {
    plist_dict_set_item(dict.get(), key.c_str(), plist_copy(node));
  }
  return PlistDocument(std::move(dict), format_);
}

std::string PlistDocument::write() const {
  const auto root = root_.get();
  const bool xml = format_ == Format::xml && everyText(root, xmlHolds);
  char* bytes = nullptr;
  std::uint32_t length = 0;
  if (xml) {
    plist_to_xml(root, &bytes, &length);
  } else {
    plist_to_bin(root, &bytes, &length);
  }
  std::string out = bytes ? std::string(bytes, length) : std::string();
  if (xml) out = exactXml(root, out);
  if (bytes) xml ? plist_to_xml_free(bytes) : plist_to_bin_free(bytes);
  return out;
}

}  // namespace vespane::formats
