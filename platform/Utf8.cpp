/*
 * Checks and writes UTF-8 through ICU's macros, which advance the index themselves, so the
 * decoding loops have no step of their own. UTF-16 bytes are first joined into code units, then
 * read as scalars that go through appendUtf8 one at a time.
 */
#include "platform/Utf8.hpp"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

namespace vespane {

std::optional<std::size_t> firstInvalidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  for (std::int64_t i = 0; i < length;) {
    // U8_NEXT moves i even over ill-formed bytes, so the offset to report is saved first.
    const std::int64_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return static_cast<std::size_t>(start);
  }
  return std::nullopt;
}

void appendUtf8(std::string& out, char32_t scalar) {
  std::uint8_t buffer[U8_MAX_LENGTH];
  std::int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(scalar));
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

Utf16Fault appendUtf8FromUtf16(std::string& out, std::string_view bytes, bool bigEndian,
                               bool strict) {
  std::vector<char16_t> units(bytes.size() / 2);
  for (std::size_t k = 0; k < units.size(); ++k) {
    const auto a = static_cast<std::uint8_t>(bytes[2 * k]);
    const auto b = static_cast<std::uint8_t>(bytes[2 * k + 1]);
    // Big-endian bytes D8 3D give 0xD83D; little-endian input has them as 3D D8.
    units[k] = static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  }
  Utf16Fault fault = Utf16Fault::none;
  const auto length = static_cast<std::int64_t>(units.size());
  for (std::int64_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(units.data(), i, length, c);
    if (U_IS_SURROGATE(c)) {
      if (fault == Utf16Fault::none) fault = Utf16Fault::unpairedSurrogate;
      if (strict) return fault;
      c = 0xFFFD;
    }
    appendUtf8(out, static_cast<char32_t>(c));
  }
  // A surrogate met earlier stays the reported fault, even when a byte is left over.
  if (bytes.size() % 2 != 0 && fault == Utf16Fault::none) fault = Utf16Fault::oddLength;
  return fault;
}

}  // namespace vespane
