#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vespane::formats {

// The object table of a binary property list ("bplist00"), read straight from its bytes, for the
// checks libplist cannot make: what it would read wrongly, or abort on. Every read is bounded by
// the bytes; a malformed file gives none or false and is left for libplist to refuse. Views the
// bytes, which must outlive it.
class BinaryPlistTable {
 public:
  // None when the bytes are no binary property list or its trailer does not fit them.
  static std::optional<BinaryPlistTable> open(std::string_view bytes);

  std::uint64_t objectCount() const { return objects_; }
  std::uint64_t topObject() const { return top_; }
  std::size_t refSize() const { return refSize_; }

  std::uint8_t byteAt(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }
  // The unsigned big-endian integer of `width` (1 to 8) bytes at `at`.
  bool readBE(std::size_t at, std::size_t width, std::uint64_t& out) const;
  // Where object number `object` starts.
  bool offsetOf(std::uint64_t object, std::uint64_t& offset) const;
  // The count of the object at `offset` and where its contents start: the low nibble of its
  // marker, or the integer after it; false when that integer does not fit the bytes.
  bool sized(std::size_t offset, std::uint64_t& count, std::size_t& start) const;
  // Whether `count` items of `unit` bytes each fit from `start` on.
  bool fits(std::size_t start, std::uint64_t count, std::size_t unit) const {
    return start <= bytes_.size() && count <= (bytes_.size() - start) / unit;
  }

 private:
  explicit BinaryPlistTable(std::string_view bytes) : bytes_(bytes) {}

  std::string_view bytes_;
  std::size_t offsetSize_ = 0;
  std::size_t refSize_ = 0;
  std::uint64_t objects_ = 0;
  std::uint64_t top_ = 0;
  std::uint64_t table_ = 0;
};

}  // namespace vespane::formats
