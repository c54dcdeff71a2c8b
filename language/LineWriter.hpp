#pragma once

// One line of the scenario language, written as the reader reads it back. The lines this
// program writes itself (the recorder's, the live window's) are made here, so each value's
// written form sits beside its reader in this folder, not spelt again by each writer.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Geometry.hpp"
#include "platform/RunLoop.hpp"

namespace vespane::language {

class LineWriter {
 public:
  // `verb` is one word or two ("menu choose").
  explicit LineWriter(std::string_view verb) : line_(verb) {}

  // A word as it stands: a handle, a table's word, a catalogue key, a key combination.
  LineWriter& word(std::string_view word);
  LineWriter& integer(std::int64_t n);
  // X,Y to a tenth of a point, as a person's pointer gives it.
  LineWriter& point(Point p);
  // A part of a window, `W.close`.
  LineWriter& part(std::string_view window, std::string_view part);
  // Seconds: to the millisecond when it is whole milliseconds, else to the microsecond.
  LineWriter& time(Micros t);
  // A text as one quoted argument; a text the language cannot write leaves the line unwritable.
  LineWriter& text(std::string_view text);
  // `name=N`.
  LineWriter& option(std::string_view name, std::int64_t n);

  // False once a text could not be written.
  bool writable() const { return writable_; }
  const std::string& line() const { return line_; }

 private:
  std::string line_;
  bool writable_ = true;
};

}  // namespace vespane::language
