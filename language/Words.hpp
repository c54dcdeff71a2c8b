#pragma once

// A word table: the words a parameter may take, each with the value it stands for, read both
// ways. The reader turns a word into its value once; a writer (the recorder, the live window,
// completion, a usage line) turns a value back into the same word. A word cannot then be accepted
// by the reader and mean something else, or nothing, when played or written again.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vespane::language {

template <typename T>
struct Word {
  std::string_view word;
  T value;
};

template <typename T, std::size_t N>
using Words = std::array<Word<T>, N>;

// A switch, `on|off`.
inline constexpr Words<bool, 2> kOnOff = {{{"on", true}, {"off", false}}};
// A yes-or-no answer, `yes|no`.
inline constexpr Words<bool, 2> kYesNo = {{{"yes", true}, {"no", false}}};

// The value `word` stands for; none for a word the table does not hold.
template <typename T, std::size_t N>
constexpr std::optional<T> wordValue(const Words<T, N>& table, std::string_view word) {
  for (const auto& w : table)
    if (w.word == word) return w.value;
  return std::nullopt;
}

// The word that stands for `value`, the first when several do; empty for a value no word
// stands for.
template <typename T, std::size_t N>
constexpr std::string_view wordFor(const Words<T, N>& table, const T& value) {
  for (const auto& w : table)
    if (w.value == value) return w.word;
  return {};
}

// The table's words joined by `separator`: `a|b|c` for a usage line, `a, b, c` for a message.
template <typename T, std::size_t N>
std::string joinedWords(const Words<T, N>& table, std::string_view separator) {
  std::string out;
  for (const auto& w : table) out.append(out.empty() ? "" : separator).append(w.word);
  return out;
}

// The words as a usage line shows them, `a|b|c`, kept for the program's life (a grammar row
// holds a view of it).
template <const auto& table>
std::string_view wordList() {
  static const std::string list = joinedWords(table, "|");
  return list;
}

// The pieces of `text` between the separators, in order, empty ones too; views into it.
std::vector<std::string_view> splitText(std::string_view text, char separator);
// The `|`-separated words of `list`, in order; views into it.
std::vector<std::string_view> listedWords(std::string_view list);
// True when `word` is one of the `|`-separated words of `list`.
bool listHas(std::string_view list, std::string_view word);

}  // namespace vespane::language
