#pragma once

// A key combination as a line writes it, `cmd+shift+w`: modifier words, then one key.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "language/Words.hpp"
#include "platform/EventTaps.hpp"

namespace vespane::language {

// Modifier flags (NSEvent bits) and the characters of the key.
struct KeyCombo {
  std::uint64_t modifiers = 0;
  std::string characters;
};

inline constexpr Words<std::uint64_t, 8> kModifiers = {{
    {"cmd", kModifierCommand},
    {"shift", kModifierShift},
    {"ctrl", kModifierControl},
    {"opt", kModifierOption},
    {"capslock", kModifierCapsLock},
    {"fn", kModifierFunction},
    {"numpad", kModifierNumericPad},
    {"help", kModifierHelp},
}};

// The order a combination is written in: the order a Mac's menus show them.
inline constexpr std::array<std::uint64_t, 8> kModifierWritingOrder = {
    kModifierControl,  kModifierOption,   kModifierShift,      kModifierCommand,
    kModifierCapsLock, kModifierFunction, kModifierNumericPad, kModifierHelp,
};

inline constexpr std::string_view kReturnKey = "\r", kEscapeKey = "\x1b";

// The keys named by a word, with the characters they type.
inline constexpr Words<std::string_view, 5> kNamedKeys = {{
    {"space", " "},
    {"return", kReturnKey},
    {"tab", "\t"},
    {"escape", kEscapeKey},
    {"delete", "\x7f"},
}};

// On failure, `error` says what is wrong.
std::optional<KeyCombo> readCombo(std::string_view text, std::string* error = nullptr);

// The written form of a combination of `modifiers` and the key written `key` (a named key's word
// or its one character).
std::string comboText(std::uint64_t modifiers, std::string_view key);

}  // namespace vespane::language
