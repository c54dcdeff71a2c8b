// Text quoted for a scenario line is read back by the scenario's lexer as the same text.

#include "formats/QuotedText.hpp"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "language/Lexer.hpp"
#include "platform/Utf8.hpp"

namespace vespane {
namespace {

using formats::quotedText;
using formats::shownQuoted;

// A control character the language has no escape for.
bool unwritable(char c) {
  // char may be signed. Without the cast a byte such as 0xC3 would be negative, hence less than
  // 0x20, and ordinary UTF-8 text would count as unwritable.
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7f;
}

// UTF-8 text leaning on what quoting must get right: quotes, backslashes, blanks, `#`, `=`,
// control characters, and scalars of every length.
rc::Gen<std::string> genText() {
  // The weights add up to 12, so a third of the characters come from the chosen set. inRange
  // leaves out its upper bound: the last two ranges are 0x80 to 0xD7FF and 0xE000 to 0x10FFFF,
  // which skips the surrogates, as these have no valid UTF-8 form.
  const auto scalar = rc::gen::weightedOneOf<char32_t>({
      {4, rc::gen::element<char32_t>(U'"', U'\\', U'\'', U' ', U'#', U'=', U'n', U't', U'\n', U'\t',
                                     U'\r', U'\x1b', U'\x7f', U'\0')},
      {4, rc::gen::inRange<char32_t>(0x20, 0x7f)},
      {1, rc::gen::inRange<char32_t>(0, 0x20)},
      {2, rc::gen::inRange<char32_t>(0x80, 0xd800)},
      {1, rc::gen::inRange<char32_t>(0xe000, 0x110000)},
  });
  // Works on scalars and encodes them last, so a failing example that is made smaller is still
  // valid UTF-8.
  return rc::gen::map(rc::gen::container<std::vector<char32_t>>(scalar),
                      [](const std::vector<char32_t>& scalars) {
                        std::string text;
                        for (char32_t c : scalars) appendUtf8(text, c);
                        return text;
                      });
}

RC_GTEST_PROP(QuotedTextTest, LexesBackToTheSameTextOrIsRefused, ()) {
  const std::string text = *genText();
  const std::optional<std::string> q = quotedText(text);
  // A text is refused exactly when it holds an unwritable character. Looking at single bytes is
  // enough, because the bytes of a longer UTF-8 sequence are all 0x80 or above.
  RC_ASSERT(q.has_value() == (std::find_if(text.begin(), text.end(), unwritable) == text.end()));
  if (!q) return;
  RC_ASSERT(q->find('\n') == std::string::npos);  // a recorded line stays one line

  // Alone, between other arguments, and as an option's value.
  const auto alone = language::lex(*q);
  RC_ASSERT(!alone.error);
  RC_ASSERT(alone.tokens.size() == 1u);
  RC_ASSERT(alone.tokens[0].quoted);
  RC_ASSERT(alone.tokens[0].text == text);

  // Three tokens are `view-click`, the text and `row=1`. A quote or `#` of the text that got out
  // of its quotes would change the count or swallow the option.
  const auto amid = language::lex("view-click " + *q + " row=1 # a comment");
  RC_ASSERT(!amid.error);
  RC_ASSERT(amid.tokens.size() == 3u);
  RC_ASSERT(amid.tokens[1].text == text);

  const auto value = language::lex("app A name=" + *q);
  RC_ASSERT(!value.error);
  RC_ASSERT(value.tokens.size() == 3u);
  RC_ASSERT(value.tokens[2].key == std::optional<std::string>("name"));
  RC_ASSERT(value.tokens[2].text == text);
}

TEST(QuotedTextTest, WritesWhatTheLanguageCanAndShowsTheRest) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> quoted;  // none: refused
    std::string shown;
  };
  using namespace std::string_literals;
  // With a control character quotedText gives nothing, while shownQuoted still gives a form to
  // read: `\r` for a carriage return, `\x` and two hex digits for the others, as `\x00` for NUL.
  // In the other rows both give the same text.
  const Case cases[] = {
      {"empty", "", "\"\"", "\"\""},
      {"plain", "Remove All", "\"Remove All\"", "\"Remove All\""},
      {"quotes and backslash", R"(say "hi" \o/)", R"("say \"hi\" \\o/")", R"("say \"hi\" \\o/")"},
      {"single quote as it is", "it's", "\"it's\"", "\"it's\""},
      {"newline and tab", "a\nb\tc", R"("a\nb\tc")", R"("a\nb\tc")"},
      {"other scripts as they are", "é 中 🙂", "\"é 中 🙂\"", "\"é 中 🙂\""},
      {"carriage return", "a\rb", std::nullopt, R"("a\rb")"},
      {"escape", "\x1b[2J", std::nullopt, R"("\x1b[2J")"},
      {"NUL", "a\0b"s, std::nullopt, R"("a\x00b")"},
      {"DEL", "\x7f", std::nullopt, R"("\x7f")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quotedText(c.text), c.quoted) << c.name;
    EXPECT_EQ(shownQuoted(c.text), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace vespane
