#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/PlistPtr.hpp"
#include "platform/Value.hpp"

namespace vespane::formats {

// A property-list dictionary as a file holds it, in the property-list library's own nodes: an
// entry that is never set is written back as it was read (a date with its fraction or far from
// 2001, an integer of 2^63 or more, text with control characters), never converted through
// Value. Move-only; a document moved from is only assigned to or destroyed.
class PlistDocument {
 public:
  enum class Format { xml, binary };

  // Empty, in the binary format: a new file is written as the preferences system of macOS does.
  PlistDocument();
  PlistDocument(PlistDocument&&) noexcept = default;
  PlistDocument& operator=(PlistDocument&&) noexcept = default;

  // None unless `bytes` are a property list (XML in UTF-8 or UTF-16, or binary) whose root is a
  // dictionary. The document keeps the format it was read in. `why`, when given, gets the reason
  // of a refusal ("not a property list", "the root is an array, not a dictionary").
  static std::optional<PlistDocument> read(std::string_view bytes, std::string* why = nullptr);

  Format format() const { return format_; }
  std::optional<Value> object(const std::string& key) const;
  bool contains(const std::string& key) const;
  // Every entry as a Value (dates as ISO 8601 text), for reading, not for writing back.
  Dictionary values() const;
  // False, and nothing changes, when a property list cannot hold the value or the key whole.
  bool set(const std::string& key, const Value& value);
  void remove(const std::string& key);
  // A document of the same format holding only `key`'s entry, exactly as read; empty when absent.
  PlistDocument only(const std::string& key) const;

  // The entries, by key, that write() would not give back as they were read: an integer beyond
  // 64 bits, a 16-byte integer beyond them, text with a lone UTF-16 surrogate. Setting or
  // removing such a key takes it off the list.
  const std::vector<std::string>& inexactKeys() const { return inexact_; }

  // The file in the document's format. An XML document with text that XML cannot hold at all (a
  // control character other than tab, newline and carriage return) is written in the binary
  // format instead, which holds any text.
  std::string write() const;

 private:
  PlistDocument(PlistPtr root, Format format);

  PlistPtr root_;  // a PLIST_DICT node
  Format format_ = Format::binary;
  std::vector<std::string> inexact_;
};

}  // namespace vespane::formats
