/*
 * Checks parseStrings, which turns the bytes of a strings table into keys and texts, or into an
 * error with a line number. One table of cases holds input that must be read, in several encodings
 * and in both property list formats; the other holds input that must be refused, with the line to
 * report. The expected texts are UTF-8 whatever the encoding of the input. utf16() and utf32()
 * build the wide inputs with their byte-order marks.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/StringsTable.hpp"

namespace vespane::formats {
namespace {

std::string utf16(std::u16string_view text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : text) {
    // Each unit is split into two bytes by hand, so the result does not depend on the machine's
    // own byte order: U+4E2D gives 4E 2D in big-endian and 2D 4E in little-endian order.
    const char hi = static_cast<char>(u >> 8);
    const char lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

std::string utf32(std::u32string_view text, bool bigEndian) {
  // The length is passed because the marks contain NUL bytes, at which a plain C string would end.
  std::string out = bigEndian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
  for (char32_t c : text) {
    for (int k = 0; k < 4; ++k) {
      // For k = 0 to 3 the shift runs 24, 16, 8, 0 in big-endian order, highest byte first, and 0,
      // 8, 16, 24 in little-endian order.
      const int shift = bigEndian ? 24 - 8 * k : 8 * k;
      out += static_cast<char>((c >> shift) & 0xFF);
    }
  }
  return out;
}

TEST(StringsTableTest, ReadsEntries) {
  struct Case {
    const char* name;
    std::string text;
    StringsTable expected;
  };
  // Some results are easy to misjudge. An octal escape takes at most three digits, so \0619 is
  // \061, the digit 1, followed by a plain 9. Octal \351 gives Ø (C3 98), not the é of Latin-1. A
  // \U escape may have fewer than four digits, and with none it gives a NUL: \U41\Ug is A, NUL, g.
  // Junk is accepted after a complete entry, but not before the first one.
  const Case cases[] = {
      {"quoted", "\"menu.quit\" = \"Quit\";", {{"menu.quit", "Quit"}}},
      {"unquoted key and value", "menu_quit = Quit-It.$/:;", {{"menu_quit", "Quit-It.$/:"}}},
      {"key alone means itself", "\"OK\";\nAlso;", {{"OK", "OK"}, {"Also", "Also"}}},
      {"no blanks", "\"a\"=\"b\";\"c\"=\"d\";", {{"a", "b"}, {"c", "d"}}},
      {"escapes", R"("k" = "say \"hi\"\\ \n\t\'x\'";)", {{"k", "say \"hi\"\\ \n\t'x'"}}},
      {"unicode escape", R"("k" = "Caf\U00e9 \U4E2D";)", {{"k", "Caf\xC3\xA9 \xE4\xB8\xAD"}}},
      {"surrogate pair", R"("k" = "\UD83D\UDE00";)", {{"k", "\xF0\x9F\x98\x80"}}},
      {"comments everywhere",
       "/* head */ \"a\" /* mid */ = // line\n \"b\" /* * / */ ; // tail",
       {{"a", "b"}}},
      {"comment text in a value is text",
       "\"a\" = \"/* not */ // a comment\";",
       {{"a", "/* not */ // a comment"}}},
      {"later duplicate wins",
       "\"a\" = \"1\";\n\"b\" = \"2\";\n\"a\" = \"3\";",
       {{"a", "3"}, {"b", "2"}}},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF\"a\" = \"\xE4\xB8\xAD\";", {{"a", "\xE4\xB8\xAD"}}},
      {"newline inside a value", "\"a\" = \"x\ny\";", {{"a", "x\ny"}}},
      {"empty", "", {}},
      {"only comments", "/* nothing */\n// here\n", {}},
      {"UTF-16 LE",
       utf16(u"/* c */\n\"a\" = \"\u4E2D\U0001F600\";", false),
       {{"a", "\xE4\xB8\xAD\xF0\x9F\x98\x80"}}},
      {"UTF-16 BE", utf16(u"\"a\" = \"Caf\u00E9\";", true), {{"a", "Caf\xC3\xA9"}}},
      // As macOS reads them:
      {"CR line ends end a // comment",
       "// c\r\"a\" = \"1\";\r// d\r\"b\" = \"2\";\r",
       {{"a", "1"}, {"b", "2"}}},
      {"C escapes", R"("k" = "\a\b\f\v";)", {{"k", "\a\b\f\v"}}},
      {"octal escapes", R"("k" = "\101\0619\351\12";)", {{"k", "A19\xC3\x98\n"}}},
      {"octal NUL", std::string(R"("k" = "a\0b";)"), {{"k", std::string("a\0b", 3)}}},
      {"short unicode escapes",
       R"("k" = "\U41\Ug\U00e9x";)",
       {{"k", std::string("A\0g\xC3\xA9x", 6)}}},
      {"single quotes", "'a' = 'say \"hi\" \\'x\\'';", {{"a", "say \"hi\" 'x'"}}},
      {"lone surrogates", R"("a" = "\UD83D!\UDE00";)", {{"a", "\xEF\xBF\xBD!\xEF\xBF\xBD"}}},
      {"line and paragraph separators between tokens",
       "\"a\"\xE2\x80\xA8=\xE2\x80\xA9\"1\"; // c\xE2\x80\xA8\"b\" = \"2\";",
       {{"a", "1"}, {"b", "2"}}},
      {"UTF-32 BE", utf32(U"\"a\" = \"\U0001F600\";", true), {{"a", "\xF0\x9F\x98\x80"}}},
      {"UTF-32 LE", utf32(U"\"a\" = \"\u4E2D\";", false), {{"a", "\xE4\xB8\xAD"}}},
      {"junk after the last entry", "\"a\" = \"1\";\n@ whatever }", {{"a", "1"}}},
      {"unterminated comment after the last entry", "\"a\" = \"1\";\n/* open\n\n", {{"a", "1"}}},
      {"XML property list",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
       "<key>a</key><string>Caf\xC3\xA9</string><key>n</key><integer>1</integer></dict></plist>",
       {{"a", "Caf\xC3\xA9"}}},
      {"binary property list",
       std::string("bplist00\xd1\x01\x02\x51\x61\x51\x62\x08\x0b\x0d\x00\x00\x00\x00\x00\x00"
                   "\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00"
                   "\x00\x00\x00\x00\x00\x00\x00\x00\x0f",
                   50),
       {{"a", "b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StringsResult result = parseStrings(c.text);
    // The text after << is evaluated only when the check fails, and then there is an error to
    // dereference.
    EXPECT_TRUE(result.ok()) << result.error->line << ": " << result.error->message;
    EXPECT_EQ(result.table, c.expected);
  }
}

TEST(StringsTableTest, MalformedTextNamesItsLine) {
  struct Case {
    const char* name;
    std::string text;
    int line;
  };
  const Case cases[] = {
      {"missing semicolon", "\"a\" = \"1\";\n\"b\" = \"2\"\n\"c\" = \"3\";", 3},
      {"missing semicolon at the end", "\"a\" = \"1\";\n\"b\" = \"2\"\n", 3},
      {"unterminated string", "\"a\" = \"1\";\n\n\"b\" = \"2;\n\"c\" = \"3\";\n", 3},
      {"nothing after =", "\"a\" = ;", 1},
      {"stray character before any entry", "\n@", 2},
      {"two values", "\"a\" = \"1\" \"2\";", 1},
      {"a key alone at the end", "\"a\" = \"1\";\nb", 2},
      {"missing semicolon after CR lines", "\"a\" = \"1\";\r\r\"b\" = \"2\"\r\"c\";", 4},
      {"not a property list after all", "<plist><dict><key>a</key>", 1},
      {"invalid UTF-8", "\"a\" = \"1\";\n\n\"b\" = \"\xC3\x28\";", 3},
      {"UTF-16 odd length", utf16(u"\"a\" = \"1\";", false) + "x", 1},
      {"UTF-16 unpaired surrogate", utf16(u"\"a\";\n\"b\" = \"\xD800\";", false), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StringsResult result = parseStrings(c.text);
    // Fatal, because the lines below dereference the error.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->line, c.line) << result.error->message;
    EXPECT_FALSE(result.error->message.empty());
  }
}

}  // namespace
}  // namespace vespane::formats
