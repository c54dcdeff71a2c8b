/*
 * Checks UTF-8 validation, UTF-16 decoding and the encoding of single scalar values against exact
 * bytes. Validation is asked two ways, for the offset of the first bad sequence and for a plain
 * yes or no, and the answers must agree. The two append functions add to a string that the caller
 * owns, and the UTF-16 one also returns the fault it met.
 */
#include "platform/Utf8.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vespane {
namespace {

TEST(Utf8Test, FindsTheFirstByteThatBeginsNoWellFormedSequence) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::size_t> invalidAt;
  };
  // The offset names the byte where the bad sequence starts, not the byte that spoils it. "ok"
  // followed by two bytes of a three-byte form gives 2, the place of the lead byte, although the
  // text ends at 4.
  const Case cases[] = {
      {"empty", "", std::nullopt},
      {"ASCII", "Notes", std::nullopt},
      {"two, three and four bytes", "\xC3\xA9\xE6\x96\x87\xF0\x9F\x98\x80", std::nullopt},
      {"the last scalar value", "\xF4\x8F\xBF\xBF", std::nullopt},
      {"past U+10FFFF", "a\xF4\x90\x80\x80", 1},
      {"an overlong slash", "ab\xC0\xAF", 2},
      {"an overlong three-byte form", "\xE0\x80\xAF", 0},
      {"a surrogate", "x\xED\xA0\x80", 1},
      {"a lone continuation byte", "\x80", 0},
      {"cut off at the end", "ok\xE6\x96", 2},
      {"a lead byte before ASCII",
       "\xC3"
       "a",
       0},
      {"a NUL is well formed", std::string("a\0b", 3), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(firstInvalidUtf8(c.text), c.invalidAt);
    EXPECT_EQ(isWellFormedUtf8(c.text), !c.invalidAt);
  }
}

TEST(Utf8Test, DecodesUtf16InEitherByteOrder) {
  struct Case {
    const char* name;
    std::string bigEndian;  // the little-endian form is each unit's bytes swapped
    bool strict;
    std::string utf8;
    Utf16Fault fault;
  };
  // Explicit lengths are needed where a unit contains a zero byte, which would otherwise end the
  // string early. The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, or F0 9F 98
  // 80 in UTF-8. Without strict, a lone half becomes U+FFFD and decoding goes on; with it, the
  // output ends before that half, so "B" is not reached.
  const Case cases[] = {
      {"text", std::string("\0A\x00\xE9\x65\x87", 6), false, "A\xC3\xA9\xE6\x96\x87",
       Utf16Fault::none},
      {"a pair", std::string("\xD8\x3D\xDE\x00", 4), false, "\xF0\x9F\x98\x80", Utf16Fault::none},
      {"a lone high half", std::string("\xD8\x3D\0A", 4), false,
       "\xEF\xBF\xBD"
       "A",
       Utf16Fault::unpairedSurrogate},
      {"a lone low half", std::string("\0A\xDE\x00", 4), false, "A\xEF\xBF\xBD",
       Utf16Fault::unpairedSurrogate},
      {"a high half at the end", "\xD8\x3D", false, "\xEF\xBF\xBD", Utf16Fault::unpairedSurrogate},
      {"strict stops at a lone half", std::string("\0A\xDE\x00\0B", 6), true, "A",
       Utf16Fault::unpairedSurrogate},
      {"an odd last byte", std::string("\0A\0", 3), false, "A", Utf16Fault::oddLength},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string swapped = c.bigEndian;
    // The bound i + 1 leaves an odd last byte where it is: of three bytes, just the first two
    // change places.
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    for (bool big : {true, false}) {
      // The marker shows that decoding appends and keeps what the string already held, even when
      // it reports a fault.
      std::string out = ">";
      EXPECT_EQ(appendUtf8FromUtf16(out, big ? c.bigEndian : swapped, big, c.strict), c.fault);
      EXPECT_EQ(out, ">" + c.utf8) << (big ? "big-endian" : "little-endian");
    }
  }
}

TEST(Utf8Test, AppendsEachScalarValueInItsShortestForm) {
  struct Case {
    char32_t scalar;
    std::string utf8;
  };
  // The values sit at the edges where the length changes: 7F takes one byte and 80 two, 7FF two
  // and 800 three, 10000 four. NUL is built with a count because a plain literal would be empty.
  const Case cases[] = {{U'\0', std::string(1, '\0')},
                        {U'\x7F', "\x7F"},
                        {U'\x80', "\xC2\x80"},
                        {U'\x7FF', "\xDF\xBF"},
                        {U'\x800', "\xE0\xA0\x80"},
                        {U'\xFFFD', "\xEF\xBF\xBD"},
                        {U'\x10000', "\xF0\x90\x80\x80"},
                        {U'\x10FFFF', "\xF4\x8F\xBF\xBF"}};
  for (const auto& c : cases) {
    std::string out;
    appendUtf8(out, c.scalar);
    EXPECT_EQ(out, c.utf8) << static_cast<std::uint32_t>(c.scalar);
  }
}

}  // namespace
}  // namespace vespane
