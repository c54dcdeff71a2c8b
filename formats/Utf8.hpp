#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vespane::formats {

// The offset of the first byte of `text` that does not begin a well-formed UTF-8 sequence (an
// overlong form, a surrogate, a code point past U+10FFFF, a cut-off sequence); none when every
// byte does.
std::optional<std::size_t> firstInvalidUtf8(std::string_view text);

inline bool isWellFormedUtf8(std::string_view text) {
  return !firstInvalidUtf8(text);
}

}  // namespace vespane::formats
