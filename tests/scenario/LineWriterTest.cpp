// What the program writes as a line, its reader reads back as the same values: the recorder's
// and the live window's lines replay as they were played.

#include <gtest/gtest.h>

#include <string>

#include "language/GeometryText.hpp"
#include "language/Lexer.hpp"
#include "language/LineWriter.hpp"
#include "language/Numbers.hpp"

namespace vespane::scenario {
namespace {

using language::LineWriter;

TEST(LineWriterTest, TimesPointsAndTextsReadBackAsWritten) {
  for (Micros t : {Micros{0}, Micros{1}, Micros{999}, Micros{1000}, Micros{1'500'000},
                   Micros{2'000'001}, Micros{86'400'000'000}}) {
    const std::string line = LineWriter("wait").time(t).line();
    const auto lexed = language::lex(line);
    ASSERT_FALSE(lexed.error) << line;
    ASSERT_EQ(lexed.tokens.size(), 2u) << line;
    EXPECT_EQ(language::readTime(lexed.tokens[1].text), t) << line;
  }
  // The pointer's points to a tenth, as a scaled window can aim.
  for (const auto& [p, written] : {std::pair{Point{10, 20}, "10,20"},
                                   {{10.04, -3.96}, "10,-4"},
                                   {{0.25, 799.95}, "0.3,800"},
                                   {{-0.04, 0}, "-0,0"}}) {
    const std::string line = LineWriter("click").point(p).line();
    EXPECT_EQ(line, std::string("click ") + written);
    EXPECT_TRUE(language::readPoint(written)) << written;
  }
  for (const char* text : {"Notes", "two words", "a \"quote\" and \\", "line\nbreak", "#not"}) {
    LineWriter writer("picture");
    writer.text(text);
    ASSERT_TRUE(writer.writable()) << text;
    const auto lexed = language::lex(writer.line());
    ASSERT_FALSE(lexed.error) << writer.line();
    ASSERT_EQ(lexed.tokens.size(), 2u) << writer.line();
    EXPECT_EQ(lexed.tokens[1].text, text);
  }
  // A carriage return has no written form: the line is not written rather than written wrong.
  LineWriter writer("picture");
  writer.text("a\rb");
  EXPECT_FALSE(writer.writable());
}

TEST(LineWriterTest, OptionsAndPartsAreWrittenAsTheReaderTakesThem) {
  EXPECT_EQ(LineWriter("view-click").word("settings.remove").option("row", 3).line(),
            "view-click settings.remove row=3");
  EXPECT_EQ(LineWriter("click").part("n1", "close").line(), "click n1.close");
  EXPECT_EQ(LineWriter("menu choose").word("menu.about").line(), "menu choose menu.about");
  EXPECT_EQ(LineWriter("menu").line(), "menu");
}

}  // namespace
}  // namespace vespane::scenario
