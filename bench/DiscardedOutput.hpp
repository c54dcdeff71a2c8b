#pragma once

#include <ostream>
#include <streambuf>

namespace vespane::bench {

// An output stream that drops what is written: a transcript a benchmark does not read, so that
// neither formatting into memory nor a terminal is in the figure.
class DiscardedOutput : public std::ostream {
 public:
  DiscardedOutput() : std::ostream(&buffer_) {}

 private:
  class Buffer : public std::streambuf {
   protected:
    int overflow(int c) override { return c == traits_type::eof() ? 0 : c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  };
  Buffer buffer_;
};

}  // namespace vespane::bench
