/*
 * Reads the trailer at the end of the bytes first and, once its sizes and table position prove to
 * fit, uses them to turn object numbers into offsets and markers into counts.
 */
#include "formats/BinaryPlistTable.hpp"

namespace vespane::formats {

namespace {
constexpr std::size_t kHeader = 8;    // "bplist00"
constexpr std::size_t kTrailer = 32;  // sizes, object count, top object, table offset
}  // namespace

std::optional<BinaryPlistTable> BinaryPlistTable::open(std::string_view bytes) {
  if (bytes.size() < kHeader + kTrailer || !bytes.starts_with("bplist")) return std::nullopt;
  BinaryPlistTable t(bytes);
  const std::size_t trailer = bytes.size() - kTrailer;
  t.offsetSize_ = t.byteAt(trailer + 6);
  t.refSize_ = t.byteAt(trailer + 7);
  // Zero sizes are refused before the division. Dividing instead of multiplying keeps a huge
  // object count from overflowing, and offsetOf relies on that bound when it multiplies.
  if (!t.readBE(trailer + 8, 8, t.objects_) || !t.readBE(trailer + 16, 8, t.top_) ||
      !t.readBE(trailer + 24, 8, t.table_) || t.offsetSize_ == 0 || t.offsetSize_ > 8 ||
      t.refSize_ == 0 || t.refSize_ > 8 || t.table_ >= bytes.size() ||
      t.objects_ > (bytes.size() - t.table_) / t.offsetSize_) {
    return std::nullopt;
  }
  return t;
}

bool BinaryPlistTable::readBE(std::size_t at, std::size_t width, std::uint64_t& out) const {
  if (width == 0 || width > 8 || at > bytes_.size() || bytes_.size() - at < width) return false;
  out = 0;
  for (std::size_t k = 0; k < width; ++k) out = out << 8 | byteAt(at + k);
  return true;
}

bool BinaryPlistTable::offsetOf(std::uint64_t object, std::uint64_t& offset) const {
  return object < objects_ && readBE(table_ + object * offsetSize_, offsetSize_, offset) &&
         offset < bytes_.size();
}

// `offset` must lie inside the bytes, as offsetOf ensures. Bytes 5F 10 20 give count 32 and start
// offset + 3: the low nibble F means that a separate integer, here one byte wide, holds the count.
bool BinaryPlistTable::sized(std::size_t offset, std::uint64_t& count, std::size_t& start) const {
  count = byteAt(offset) & 0x0F;
  start = offset + 1;
  if (count != 0x0F) return true;
  if (start >= bytes_.size() || (byteAt(start) >> 4) != 0x1) return false;
  const std::size_t width = std::size_t{1} << (byteAt(start) & 0x0F);
  if (!readBE(start + 1, width, count)) return false;
  start += 1 + width;
  return true;
}

}  // namespace vespane::formats
