#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vespane::formats {

// Text as one double-quoted argument of a scenario line, which the scenario reader takes back to
// the same text: `"` and `\` escaped, a newline and a tab written `\n` and `\t`, every other byte
// as it is. None when the text holds another control character (a carriage return, an escape,
// DEL): the language has no way to write one, and raw it would not survive an editor, a
// terminal or a line typed at the shell.
std::optional<std::string> quotedText(std::string_view text);

// The same for a person to read (a message, a picture of a view): never refused; a control
// character the language cannot write is shown as `\r` or `\xHH`, which does not read back.
std::string shownQuoted(std::string_view text);

}  // namespace vespane::formats
