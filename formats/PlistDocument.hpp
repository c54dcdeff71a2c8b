#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.hpp"

namespace vespane::formats {

// A property-list dictionary as a file holds it, in the property-list library's own nodes: an
// entry that is never set is written back as it was read (a date with its fraction or far from
// 2001, an integer of 2^63 or more, text with control characters), never converted through
// Value. Move-only.
class PlistDocument {
 public:
  enum class Format { xml, binary };

  // Empty, in the binary format: a new file is written as the preferences system of macOS does.
  PlistDocument();
  PlistDocument(PlistDocument&& other) noexcept;
  PlistDocument& operator=(PlistDocument&& other) noexcept;
  PlistDocument(const PlistDocument&) = delete;
  PlistDocument& operator=(const PlistDocument&) = delete;
  ~PlistDocument();

  // None unless `bytes` are a property list (XML in UTF-8 or UTF-16, or binary) whose root is a
  // dictionary. The document keeps the format it was read in.
  static std::optional<PlistDocument> read(std::string_view bytes);

  Format format() const { return format_; }
  std::optional<Value> object(const std::string& key) const;
  // Every entry as a Value (dates as ISO 8601 text), for reading, not for writing back.
  Dictionary values() const;
  // False, and nothing changes, when a property list cannot hold the value.
  bool set(const std::string& key, const Value& value);
  void remove(const std::string& key);

  // The file in the document's format. An XML document with text that XML cannot hold exactly (a
  // control character other than tab and newline, or a carriage return, which XML readers turn
  // into a newline) is written in the binary format instead, which holds any text.
  std::string write() const;

 private:
  explicit PlistDocument(void* root, Format format);

  void* root_;  // a PLIST_DICT node, owned
  Format format_ = Format::binary;
};

}  // namespace vespane::formats
