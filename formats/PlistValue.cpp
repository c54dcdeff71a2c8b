#include "formats/PlistValue.hpp"

#include "formats/BinaryPlistTable.hpp"
#include "formats/PlistNode.hpp"
#include "platform/Utf8.hpp"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <string>

namespace vespane::formats {

namespace {

// CFDate's reference date, 2001-01-01T00:00:00Z, as a Unix time.
constexpr std::time_t kAppleEpoch = 978307200;

constexpr int kMaxDepth = 256;

// libplist 2.2 keeps the sign of an integer only in the node's private width, so a value with the
// top bit set is either a negative number or an unsigned one above INT64_MAX. Its XML text tells.
Value integerValue(plist_t node, std::uint64_t raw) {
  if (raw <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return Value(static_cast<std::int64_t>(raw));
  }
  char* xml = nullptr;
  std::uint32_t length = 0;
  PlistPtr copy(plist_copy(node));
  plist_to_xml(copy.get(), &xml, &length);
  const bool negative =
      xml != nullptr && std::string_view(xml, length).find("<integer>-") != std::string_view::npos;
  if (xml) plist_to_xml_free(xml);
  if (negative) return Value(static_cast<std::int64_t>(raw));
  return Value(static_cast<double>(raw));
}

// libplist 2.2 hands out a date's seconds as 32 bits, which hold only 1933 to 2069; its XML
// writer has all 64, so the whole seconds come from there. Before 2001 both the XML's seconds and
// the microseconds are rounded towards 2001, so they add up.
Date dateValue(plist_t node) {
  std::int32_t sec = 0;
  std::int32_t usec = 0;
  plist_get_date_val(node, &sec, &usec);
  double whole = sec;
  char* xml = nullptr;
  std::uint32_t length = 0;
  PlistPtr copy(plist_copy(node));
  plist_to_xml(copy.get(), &xml, &length);
  if (xml != nullptr) {
    const std::string all(xml, length);
    plist_to_xml_free(xml);
    std::tm tm{};
    const auto open = all.find("<date>");
    if (open != std::string::npos &&
        std::sscanf(all.c_str() + open + 6, "%d-%d-%dT%d:%d:%d", &tm.tm_year, &tm.tm_mon,
                    &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec) == 6) {
      tm.tm_year -= 1900;
      tm.tm_mon -= 1;
      whole = static_cast<double>(timegm(&tm) - kAppleEpoch);
    }
  }
  return Date{whole + static_cast<double>(usec) / 1e6};
}

// None for a date libplist cannot hold (beyond its 32-bit seconds, or not a number).
plist_t dateNode(const Date& date) {
  const double seconds = std::floor(date.sinceReferenceDate);
  if (!(seconds >= -1e12 && seconds <= 1e12)) return nullptr;  // no calendar year of four digits
  if (!(seconds >= std::numeric_limits<std::int32_t>::min() &&
        seconds <= std::numeric_limits<std::int32_t>::max())) {
    // libplist's setter takes 32-bit seconds but its XML reader keeps all 64, so a date outside
    // 1933-2069 is made from its text (whole seconds: the text form has no fraction).
    const std::time_t t = kAppleEpoch + static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (gmtime_r(&t, &tm) == nullptr) return nullptr;
    char text[96];
    if (std::strftime(text, sizeof text, "<plist><date>%Y-%m-%dT%H:%M:%SZ</date></plist>", &tm) ==
        0) {
      return nullptr;
    }
    plist_t node = nullptr;
    plist_from_xml(text, static_cast<std::uint32_t>(std::strlen(text)), &node);
    if (node != nullptr && plist_get_node_type(node) != PLIST_DATE) {
      plist_free(node);
      return nullptr;
    }
    return node;
  }
  const double usec = std::round((date.sinceReferenceDate - seconds) * 1e6);
  return plist_new_date(static_cast<std::int32_t>(seconds),
                        static_cast<std::int32_t>(std::min(usec, 999999.0)));
}

std::optional<Value> toValue(plist_t node, int depth) {
  if (node == nullptr || depth > kMaxDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      std::uint64_t v = 0;
      plist_get_uint_val(node, &v);
      return integerValue(node, v);
    }
    case PLIST_UID: {
      std::uint64_t v = 0;
      plist_get_uid_val(node, &v);
      return Value(static_cast<std::int64_t>(v));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_STRING: {
      std::uint64_t length = 0;
      const char* s = plist_get_string_ptr(node, &length);
      return Value(std::string(s ? s : "", s ? length : 0));
    }
    case PLIST_DATA: {
      std::uint64_t length = 0;
      const char* p = plist_get_data_ptr(node, &length);
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(p);
      return Value(p ? Data(bytes, bytes + length) : Data());
    }
    case PLIST_DATE:
      return Value(dateValue(node));
    case PLIST_ARRAY: {
      Array array;
      const std::uint32_t n = plist_array_get_size(node);
      array.reserve(n);
      for (std::uint32_t i = 0; i < n; ++i) {
        auto item = toValue(plist_array_get_item(node, i), depth + 1);
        if (!item) return std::nullopt;
        array.push_back(std::move(*item));
      }
      return Value(std::move(array));
    }
    case PLIST_DICT: {
      Dictionary::Members members;
      const bool whole = eachMember(node, [&](std::string_view key, plist_t item) {
        auto value = toValue(item, depth + 1);
        if (!value) return false;
        members.emplace_back(std::string(key), std::move(*value));
        return true;
      });
      if (!whole) return std::nullopt;
      return Value(Dictionary::assignedInOrder(std::move(members)));
    }
    default:
      return std::nullopt;
  }
}

// Text a property list holds whole: libplist keeps a string up to its first NUL, and text that is
// not UTF-8 makes a file no reader takes back.
bool writableText(std::string_view text) {
  return text.find('\0') == std::string_view::npos && isWellFormedUtf8(text);
}

plist_t toPlist(const Value& value, int depth) {
  if (depth > kMaxDepth) return nullptr;
  switch (value.kind()) {
    case Value::Kind::boolean:
      return plist_new_bool(*value.asBool() ? 1 : 0);
    case Value::Kind::integer:
      // A negative number keeps its sign: libplist writes the 64-bit pattern as signed.
      return plist_new_uint(static_cast<std::uint64_t>(*value.asInteger()));
    case Value::Kind::real:
      return plist_new_real(*value.asReal());
    case Value::Kind::string:
      if (!writableText(*value.asString())) return nullptr;
      return plist_new_string(value.asString()->c_str());
    case Value::Kind::data: {
      const Data& d = *value.asData();
      return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case Value::Kind::array: {
      PlistPtr array(plist_new_array());
      for (const Value& item : *value.asArray()) {
        plist_t node = toPlist(item, depth + 1);
        if (node == nullptr) return nullptr;
        plist_array_append_item(array.get(), node);
      }
      return array.release();
    }
    case Value::Kind::date:
      return dateNode(*value.asDate());
    case Value::Kind::dictionary: {
      PlistPtr dict(plist_new_dict());
      for (const auto& [key, item] : *value.asDictionary()) {
        if (!writableText(key.str())) return nullptr;
        plist_t node = toPlist(item, depth + 1);
        if (node == nullptr) return nullptr;
        plist_dict_set_item(dict.get(), key.str().c_str(), node);
      }
      return dict.release();
    }
    default:
      return nullptr;
  }
}

// Whether a binary property list has a dictionary key with a NUL character. libplist 2.2 aborts
// on an assertion when it hands out such a key, so those files are refused before it gets there.
// (A NUL in a string value is read, though libplist keeps only the text before it.) A malformed
// table is left for libplist to refuse.
bool binaryHasNulInKeys(std::string_view bytes) {
  const auto opened = BinaryPlistTable::open(bytes);
  if (!opened) return false;
  const BinaryPlistTable& t = *opened;
  auto hasNul = [&](std::size_t offset) {
    const int type = t.byteAt(offset) >> 4;
    if (type != 0x5 && type != 0x6 && type != 0x7) return false;  // ASCII, UTF-16, UTF-8 text
    std::uint64_t count = 0;
    std::size_t start = 0;
    const std::size_t unit = type == 0x6 ? 2 : 1;
    if (!t.sized(offset, count, start) || !t.fits(start, count, unit)) return false;
    for (std::uint64_t k = 0; k < count; ++k) {
      const std::size_t at = start + k * unit;
      if (t.byteAt(at) == 0 && (unit == 1 || t.byteAt(at + 1) == 0)) return true;
    }
    return false;
  };
  for (std::uint64_t i = 0; i < t.objectCount(); ++i) {
    std::uint64_t offset = 0;
    if (!t.offsetOf(i, offset) || (t.byteAt(offset) >> 4) != 0xD) continue;  // dictionaries
    std::uint64_t count = 0;
    std::size_t start = 0;
    if (!t.sized(offset, count, start) || !t.fits(start, count, t.refSize())) continue;
    for (std::uint64_t k = 0; k < count; ++k) {  // the keys come first
      std::uint64_t ref = 0;
      std::uint64_t keyOffset = 0;
      if (t.readBE(start + k * t.refSize(), t.refSize(), ref) && t.offsetOf(ref, keyOffset) &&
          hasNul(keyOffset)) {
        return true;
      }
    }
  }
  return false;
}

// libplist 2.2 refuses a whole binary property list holding empty UTF-16 text (the marker 0x60),
// which other writers make; it reads the same text written as empty ASCII (0x50). The bytes with
// each such marker changed so; none when there is none.
std::optional<std::string> emptyUtf16AsAscii(std::string_view bytes) {
  const auto opened = BinaryPlistTable::open(bytes);
  if (!opened) return std::nullopt;
  std::optional<std::string> changed;
  for (std::uint64_t i = 0; i < opened->objectCount(); ++i) {
    std::uint64_t offset = 0;
    if (!opened->offsetOf(i, offset) || opened->byteAt(offset) != 0x60) continue;
    if (!changed) changed.emplace(bytes);
    (*changed)[offset] = static_cast<char>(0x50);
  }
  return changed;
}

// UTF-16 text as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8FromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  appendUtf8FromUtf16(out, bytes, bigEndian, false);
  return out;
}

// An XML property list in UTF-16 (which libplist 2.2 does not read), told by its byte-order mark
// or by the "<" of its first tag, as UTF-8; none for anything else.
std::optional<std::string> xmlAsUtf8(std::string_view bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const auto b0 = static_cast<std::uint8_t>(bytes[0]);
  const auto b1 = static_cast<std::uint8_t>(bytes[1]);
  if (b0 == 0xFE && b1 == 0xFF) return utf8FromUtf16(bytes.substr(2), true);
  if (b0 == 0xFF && b1 == 0xFE) return utf8FromUtf16(bytes.substr(2), false);
  if (b0 == 0 && b1 == '<') return utf8FromUtf16(bytes, true);
  if (b0 == '<' && b1 == 0) return utf8FromUtf16(bytes, false);
  return std::nullopt;
}

}  // namespace

PlistPtr parsePlist(std::string_view bytes) {
  std::optional<std::string> readable = xmlAsUtf8(bytes);
  if (!readable) readable = emptyUtf16AsAscii(bytes);
  if (readable) bytes = *readable;
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  if (binaryHasNulInKeys(bytes)) return nullptr;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
  return PlistPtr(root);
}

std::optional<Value> valueFromNode(plist_t node) {
  return toValue(node, 0);
}

PlistPtr nodeFromValue(const Value& value) {
  return PlistPtr(toPlist(value, 0));
}

std::optional<Value> readPlist(std::string_view bytes) {
  PlistPtr root = parsePlist(bytes);
  if (!root || !holdsOnlyUtf8(static_cast<plist_t>(root.get()))) return std::nullopt;
  return toValue(root.get(), 0);
}

std::optional<std::string> writePlistXml(const Value& value) {
  PlistPtr root(toPlist(value, 0));
  if (!root) return std::nullopt;
  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(root.get(), &xml, &length);
  if (xml == nullptr) return std::nullopt;
  std::string out(xml, length);
  plist_to_xml_free(xml);
  return out;
}

}  // namespace vespane::formats
