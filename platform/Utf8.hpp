#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vespane {

// The offset of the first byte of `text` that does not begin a well-formed UTF-8 sequence (an
// overlong form, a surrogate, a code point past U+10FFFF, a cut-off sequence); none when every
// byte does.
std::optional<std::size_t> firstInvalidUtf8(std::string_view text);

inline bool isWellFormedUtf8(std::string_view text) {
  return !firstInvalidUtf8(text);
}

// Appends a Unicode scalar value (not a surrogate, at most U+10FFFF) as UTF-8.
void appendUtf8(std::string& out, char32_t scalar);

// Where decoding UTF-16 stopped: nowhere, at a surrogate without its other half, or at a last
// byte that makes no whole code unit.
enum class Utf16Fault { none, unpairedSurrogate, oddLength };

// Appends UTF-16 `bytes`, in the given byte order, to `out` as UTF-8. An unpaired surrogate
// becomes U+FFFD, or, when `strict`, ends the decoding there; a lone last byte is left out. The
// fault is the first one met.
Utf16Fault appendUtf8FromUtf16(std::string& out, std::string_view bytes, bool bigEndian,
                               bool strict);

}  // namespace vespane
