#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vespane::formats {

using StringsTable = std::map<std::string, std::string>;

struct StringsError {
  int line = 0;  // 1-based line of the decoded text where reading stopped
  std::string message;
};

// The outcome of reading a .strings file. On error `table` holds the entries before the fault;
// a caller treats the file as having no table.
struct StringsResult {
  StringsTable table;
  std::size_t entries = 0;  // entries read, a repeated key counted each time
  std::optional<StringsError> error;

  bool ok() const { return !error.has_value(); }
};

// Reads a .strings file as macOS reads it: `"key" = "value";` entries, where keys and values may
// also be 'single-quoted' or unquoted runs of letters, digits and `_$/:.-`, and `"key";` means the
// value is the key. Quoted text takes the C escapes (\a \b \f \n \r \t \v \" \' \\), octal
// escapes of up to three digits (a NeXTSTEP character, as in \101 for "A"), and \U with up to four
// hexadecimal digits (two in a row make a surrogate pair; a surrogate without its pair becomes
// U+FFFD). Blanks include U+2028 and U+2029; `/* */` and `//` comments (ended by LF, CR, U+2028 or
// U+2029) may stand between any two tokens. A later entry for the same key wins. Anything that
// cannot start a key after the last entry ends the table (the entries before it are kept), and
// so does an unterminated comment. A table written as a property list (XML or binary) gives its
// string entries. The bytes are UTF-8 (an optional byte-order mark is skipped), or UTF-16 or
// UTF-32 in either byte order with its byte-order mark. Never throws.
StringsResult parseStrings(std::string_view bytes);

}  // namespace vespane::formats
