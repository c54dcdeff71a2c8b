/*
 * Translates key combinations between their written form and modifier bits with a key. Reading
 * separates the key from the modifiers first, because a plus sign may be either separator or key,
 * then resolves each part against the word tables. Writing uses a fixed modifier order, whatever
 * order was read.
 */
#include "language/KeyCombo.hpp"

namespace vespane::language {

std::optional<KeyCombo> readCombo(std::string_view text, std::string* error) {
  auto fail = [&](std::string message) -> std::optional<KeyCombo> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  if (text.empty()) return fail("empty key combination");
  // A trailing "+" names the plus key itself ("cmd++", and "+" alone).
  std::string_view keyPart;
  std::string_view modifierPart;
  if (text == "+") {
    keyPart = text;
  } else if (text.size() >= 2 && text.substr(text.size() - 2) == "++") {
    // Must come before the rfind branch, which would take the last plus of "cmd++" as a separator
    // and leave the key empty.
    keyPart = "+";
    modifierPart = text.substr(0, text.size() - 2);
  } else if (auto at = text.rfind('+'); at != std::string_view::npos) {
    keyPart = text.substr(at + 1);
    modifierPart = text.substr(0, at);
  } else {
    keyPart = text;
  }
  KeyCombo combo;
  if (!modifierPart.empty()) {
    for (auto name : splitText(modifierPart, '+')) {
      const auto bit = wordValue(kModifiers, name);
      if (!bit)
        return fail("unknown modifier '" + std::string(name) + "' (" +
                    joinedWords(kModifiers, ", ") + ")");
      // The bits gathered so far double as the duplicate check, so "cmd+cmd+w" fails at the second
      // "cmd".
      if (combo.modifiers & *bit) return fail("modifier '" + std::string(name) + "' twice");
      combo.modifiers |= *bit;
    }
  }
  if (auto named = wordValue(kNamedKeys, keyPart)) {
    combo.characters = std::string(*named);
    return combo;
  }
  // One character: a single byte or one UTF-8 sequence.
  std::size_t length = 0;
  if (!keyPart.empty()) {
    auto lead = static_cast<unsigned char>(keyPart[0]);
    // The lead byte gives the expected length; 0 marks a byte from 0x80 to 0xBF, which cannot
    // start a character.
    length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  }
  if (length == 0 || keyPart.size() != length)
    return fail("a key combination ends in one character key, not '" + std::string(keyPart) + "'");
  combo.characters = std::string(keyPart);
  return combo;
}

// Command and shift with "w" give "shift+cmd+w". Bits outside the writing order are dropped.
std::string comboText(std::uint64_t modifiers, std::string_view key) {
  std::string text;
  for (std::uint64_t bit : kModifierWritingOrder)
    if (modifiers & bit) text.append(wordFor(kModifiers, bit)).append("+");
  return text.append(key);
}

}  // namespace vespane::language
